// Drives the timeline's two canvases: the static one (ruler, zones, marks, markers,
// waveform) is redrawn only when something it shows has changed, at most once a frame;
// the playhead canvas over it is repainted every frame and takes the pointer. The
// playhead is read from the media element, never from the store, so playing costs one
// thin line a frame and a redraw only when the view jumps to follow it.

import type { EditorState, EditorStore } from "../core/editorStore";
import {
  computeWaveformColumns,
  drawPlayhead,
  drawTimeline,
  type TimelineDrawing,
  type WaveformColumns,
} from "./draw/drawTimeline";
import { keptDisplayLength, sourceToDisplay, type DisplayMap } from "./model/displayMap";
import {
  applyWheel,
  clampViewStart,
  displayTotalOf,
  followPlayhead,
  xOfDisplayTime,
  type TimeScale,
  type Viewport,
  type WheelInput,
} from "./model/viewport";
import {
  createTimelineInteractions,
  type TimelineInteractions,
  type ZoneModeInputs,
} from "./timelineInteractions";
import type { LoadedWaveform } from "./load/waveformLoader";
import type { TimelineViewState, TimelineViewStore } from "./timelineViewStore";
import { zoneLists } from "./zoneOperations";

export interface RendererInputs {
  loaded: LoadedWaveform | null;
  map: DisplayMap;
  modes: ZoneModeInputs;
}

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export interface TimelineRendererDeps {
  editor: EditorStore;
  view: TimelineViewStore;
  waveformCanvas: HTMLCanvasElement;
  playheadCanvas: HTMLCanvasElement;
  /** The page's media element, while the player shows one. */
  media(): HTMLMediaElement | null;
  /** Moves playback: the store's time and the element's together. */
  seek(time: number): void;
  frames?: FrameScheduler;
  pixelRatio?: () => number;
}

export interface TimelineRenderer {
  interactions: TimelineInteractions;
  update(inputs: RendererInputs): void;
  /** The canvases' on-screen size in logical pixels. */
  resize(width: number, height: number): void;
  wheel(input: WheelInput): void;
  stop(): void;
}

const browserFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** The editor fields the static canvas shows; a change of any of them asks for a redraw. */
const DRAWN_FIELDS = [
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "timelineMarkers",
  "markInTime",
  "markOutTime",
] as const satisfies ReadonlyArray<keyof EditorState>;

export function createTimelineRenderer(deps: TimelineRendererDeps): TimelineRenderer {
  const { editor, view, waveformCanvas, playheadCanvas } = deps;
  const frames = deps.frames ?? browserFrames;
  const pixelRatio = deps.pixelRatio ?? (() => window.devicePixelRatio || 1);
  let inputs: RendererInputs | null = null;
  let width = 0;
  let height = 0;
  let dirty = true;
  let frame: number | null = null;

  /** The viewport with the view start kept within the current display total. */
  const viewport = (state: TimelineViewState = view.getState()): Viewport | null => {
    if (!inputs?.loaded || width <= 0) return null;
    const displayTotal = displayTotalOf(inputs.map, inputs.loaded.waveform.duration);
    const raw = { width, zoom: state.zoom, viewStart: state.viewStart, displayTotal };
    return { ...raw, viewStart: clampViewStart(raw, state.viewStart) };
  };

  const scale = (): TimeScale | null => {
    const current = viewport();
    if (!current || !inputs?.loaded) return null;
    return { view: current, segments: inputs.map.segments, sourceDuration: inputs.loaded.waveform.duration };
  };

  const interactions = createTimelineInteractions({
    editor,
    view,
    scale,
    height: () => height,
    modes: () => inputs!.modes,
    seek: deps.seek,
  });

  const sizeBitmap = (canvas: HTMLCanvasElement, ratio: number) => {
    const w = Math.round(width * ratio);
    const h = Math.round(height * ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      return true;
    }
    return false;
  };

  const context = (canvas: HTMLCanvasElement, ratio: number) => {
    const ctx = canvas.getContext("2d");
    ctx?.setTransform(ratio, 0, 0, ratio, 0, 0);
    return ctx;
  };

  /**
   * The view and the last redraw's cost on the input canvas, for end-to-end tests and
   * benchmarks that look at the window from outside. Written only on redraws.
   */
  const describe = (current: TimeScale, began: number) => {
    const data = playheadCanvas.dataset;
    data.zoom = String(current.view.zoom);
    data.viewStart = current.view.viewStart.toFixed(3);
    data.displayTotal = current.view.displayTotal.toFixed(3);
    if (inputs) data.keptTotal = keptDisplayLength(inputs.map).toFixed(3);
    data.redrawMs = (performance.now() - began).toFixed(3);
    data.redraws = String(Number(data.redraws ?? 0) + 1);
  };

  /**
   * The waveform's columns, kept while the view, the map and the waveform stay the same:
   * a redraw for a zone, a mark or the selection (each move of a zone drag) reuses them.
   */
  let columns: { key: readonly unknown[]; columns: WaveformColumns } | null = null;
  const columnsFor = (current: TimeScale, loaded: LoadedWaveform): WaveformColumns => {
    const { view: shown, segments, sourceDuration } = current;
    const key = [
      loaded,
      segments,
      sourceDuration,
      shown.width,
      shown.zoom,
      shown.viewStart,
      shown.displayTotal,
    ];
    if (!columns || key.some((part, i) => part !== columns!.key[i])) {
      const made = computeWaveformColumns(current, width, loaded.pyramid, loaded.waveform.sampleRate);
      columns = { key, columns: made };
    }
    return columns.columns;
  };

  const redraw = () => {
    const began = performance.now();
    dirty = false;
    const ratio = pixelRatio();
    sizeBitmap(waveformCanvas, ratio);
    const ctx = context(waveformCanvas, ratio);
    const current = scale();
    if (!ctx || !current || !inputs?.loaded) {
      ctx?.clearRect(0, 0, width, height);
      return;
    }
    const state = editor.getState();
    const { visible, selected, preview } = view.getState();
    const drawing: TimelineDrawing = {
      width,
      height,
      scale: current,
      waveform: columnsFor(current, inputs.loaded),
      zones: { ...zoneLists(state), speed: state.speedRanges },
      visible,
      selected,
      // The preview shows only while a mode is on.
      preview: preview && Object.values(inputs.modes.modes).some(Boolean) ? preview : null,
      markInTime: state.markInTime,
      markOutTime: state.markOutTime,
      markers: state.timelineMarkers,
    };
    drawTimeline(ctx, drawing);
    describe(current, began);
  };

  /** The playhead's display time at the last frame: only a moving playhead is followed. */
  let lastPlayhead: number | undefined;
  /** Where the playhead stands, following it out of view first. */
  const playheadX = (): number | null => {
    const media = deps.media();
    const current = viewport();
    if (!media || !current || !inputs?.loaded) return null;
    const playhead = sourceToDisplay(media.currentTime, inputs.map.segments, inputs.loaded.waveform.duration);
    const viewStart = followPlayhead(current, playhead, lastPlayhead);
    lastPlayhead = playhead;
    if (viewStart !== current.viewStart) {
      view.getState().setView(current.zoom, viewStart);
      return xOfDisplayTime({ ...current, viewStart }, playhead);
    }
    return xOfDisplayTime(current, playhead);
  };

  const paint = () => {
    frame = frames.request(paint);
    if (width <= 0 || height <= 0) return;
    const x = playheadX();
    if (dirty) redraw();
    const ratio = pixelRatio();
    sizeBitmap(playheadCanvas, ratio);
    const ctx = context(playheadCanvas, ratio);
    if (ctx) drawPlayhead(ctx, { width, height, x });
  };

  const unsubscribeEditor = editor.subscribe((state, previous) => {
    if (DRAWN_FIELDS.some((field) => state[field] !== previous[field])) dirty = true;
  });
  const unsubscribeView = view.subscribe(() => {
    dirty = true;
  });
  frame = frames.request(paint);

  return {
    interactions,
    update(next) {
      if (
        !inputs ||
        next.loaded !== inputs.loaded ||
        next.map !== inputs.map ||
        (["cut", "mute", "gain", "speed"] as const).some(
          (kind) => next.modes.modes[kind] !== inputs!.modes.modes[kind],
        )
      ) {
        dirty = true;
      }
      inputs = next;
    },
    resize(nextWidth, nextHeight) {
      if (nextWidth === width && nextHeight === height) return;
      width = nextWidth;
      height = nextHeight;
      dirty = true;
    },
    wheel(input) {
      const current = viewport();
      if (!current) return;
      const next = applyWheel(current, input);
      view.getState().setView(next.zoom, next.viewStart);
      dirty = true;
    },
    stop() {
      if (frame !== null) frames.cancel(frame);
      frame = null;
      unsubscribeEditor();
      unsubscribeView();
    },
  };
}

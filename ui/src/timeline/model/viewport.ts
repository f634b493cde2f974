// The visible window onto the display timeline: how many pixels a second takes, where
// the view starts, and how the wheel and the playhead move it. Times here are display
// seconds unless a name says source.

import { displayToSource, sourceToDisplay, type DisplayMap, type DisplaySegment } from "./displayMap";

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 100;
/** One wheel notch with Ctrl zooms in or out by this factor. */
export const ZOOM_STEP = 1.25;
/** Wheel deltas scroll this many times their value in pixels. */
export const SCROLL_SPEED = 1.5;

export interface Viewport {
  /** Logical pixels. */
  width: number;
  /** 1 … 100; at 1 the whole display total fits the width. */
  zoom: number;
  /** Display seconds at the left edge. */
  viewStart: number;
  /** Display seconds of the whole timeline. */
  displayTotal: number;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export function pixelsPerSecond(view: Viewport): number {
  return view.displayTotal > 0 ? (view.width * view.zoom) / view.displayTotal : 0;
}

/** Display seconds across the width; written without the width so that zoom 1 spans the total exactly. */
export function visibleSpan(view: Viewport): number {
  return view.displayTotal / view.zoom;
}

export function maxViewStart(view: Viewport): number {
  return Math.max(0, view.displayTotal - visibleSpan(view));
}

export function clampViewStart(view: Viewport, viewStart: number): number {
  return clamp(viewStart, 0, maxViewStart(view));
}

export function xOfDisplayTime(view: Viewport, display: number): number {
  return (display - view.viewStart) * pixelsPerSecond(view);
}

/** The display time under x, kept on the timeline. */
export function displayTimeAtX(view: Viewport, x: number): number {
  const pps = pixelsPerSecond(view);
  if (pps <= 0) return 0;
  return clamp(view.viewStart + x / pps, 0, view.displayTotal);
}

export interface WheelInput {
  /** Pointer x on the canvas, logical pixels. */
  x: number;
  deltaX: number;
  deltaY: number;
  /** Ctrl or Meta held: zoom about the pointer instead of scrolling. */
  zoom: boolean;
}

/** The view after one wheel event. */
export function applyWheel(view: Viewport, wheel: WheelInput): Viewport {
  if (!(view.displayTotal > 0) || !(view.width > 0)) return view;
  if (wheel.zoom) {
    const anchor = view.viewStart + wheel.x / pixelsPerSecond(view);
    const zoom = clamp(wheel.deltaY < 0 ? view.zoom * ZOOM_STEP : view.zoom / ZOOM_STEP, MIN_ZOOM, MAX_ZOOM);
    const zoomed = { ...view, zoom };
    const viewStart = anchor - wheel.x / pixelsPerSecond(zoomed);
    return { ...zoomed, viewStart: clampViewStart(zoomed, viewStart) };
  }
  const delta = wheel.deltaY !== 0 ? wheel.deltaY : wheel.deltaX;
  const viewStart = view.viewStart + (delta / pixelsPerSecond(view)) * SCROLL_SPEED;
  return { ...view, viewStart: clampViewStart(view, viewStart) };
}

/**
 * The view start that brings the playhead at display time `playhead` back into view,
 * centred as far as the ends allow; the same view start while it is in view. Only a
 * playhead that moved since `previous` (the last frame's) is followed: a wheel zoom or
 * scroll that leaves a standing playhead outside stays where the user put the view.
 */
export function followPlayhead(view: Viewport, playhead: number, previous?: number): number {
  if (previous !== undefined && playhead === previous) return view.viewStart;
  const x = xOfDisplayTime(view, playhead);
  if (x >= 0 && x <= view.width) return view.viewStart;
  return clampViewStart(view, playhead - visibleSpan(view) / 2);
}

/**
 * Everything that places source times on the canvas: the view, the display map and the
 * decoded waveform's duration (the source total the mapping clamps to).
 */
export interface TimeScale {
  view: Viewport;
  segments: readonly DisplaySegment[];
  /** Seconds of the decoded waveform. */
  sourceDuration: number;
}

/** The display total: the map's, or the decoded duration while the map is empty. */
export function displayTotalOf(map: DisplayMap, decodedDuration: number): number {
  return map.displayDuration > 0 ? map.displayDuration : decodedDuration;
}

export function xOfSourceTime(scale: TimeScale, t: number): number {
  return xOfDisplayTime(scale.view, sourceToDisplay(t, scale.segments, scale.sourceDuration));
}

/** Source time under x (logical pixels from the canvas's left edge); 0 without a scale. */
export function clientXToTime(x: number, scale: TimeScale | null): number {
  if (!scale) return 0;
  const display = displayTimeAtX(scale.view, x);
  return displayToSource(display, scale.segments, scale.view.displayTotal, scale.sourceDuration);
}

// The media pane of a sound-only recording: the whole recording as one large waveform, with
// the zones and markers and the playhead, where a video would show its picture. A click
// moves playback there. It draws with the timeline's own functions from the waveform the
// timeline has already loaded, so nothing is fetched or decoded twice.

import { useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useEditor, useServices } from "../ShellContext";
import { useSharedWaveform } from "../../timeline/sharedWaveform";
import {
  computeWaveformColumns,
  drawPlayhead,
  drawTimeline,
  type TimelineDrawing,
} from "../../timeline/draw/drawTimeline";
import { buildDisplayMap } from "../../timeline/model/displayMap";
import { clientXToTime, xOfSourceTime, type TimeScale } from "../../timeline/model/viewport";
import { ALL_ZONES_VISIBLE } from "../../timeline/model/zones";

interface Size {
  width: number;
  height: number;
}

/** A canvas's bitmap at the device's pixel ratio and a context drawing in logical pixels. */
function contextFor(canvas: HTMLCanvasElement, size: Size): CanvasRenderingContext2D | null {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(size.width * ratio);
  const height = Math.round(size.height * ratio);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const ctx = canvas.getContext("2d");
  ctx?.setTransform(ratio, 0, 0, ratio, 0, 0);
  return ctx;
}

function useElementSize(element: HTMLElement | null): Size {
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  useEffect(() => {
    if (!element) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

export function SoundOverview() {
  const { fetch, player } = useServices();
  const loaded = useSharedWaveform(fetch);
  const cut = useEditor((editor) => editor.cutRanges);
  const mute = useEditor((editor) => editor.muteRanges);
  const gain = useEditor((editor) => editor.gainRanges);
  const speed = useEditor((editor) => editor.speedRanges);
  const markInTime = useEditor((editor) => editor.markInTime);
  const markOutTime = useEditor((editor) => editor.markOutTime);
  const markers = useEditor((editor) => editor.timelineMarkers);
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const waveformCanvas = useRef<HTMLCanvasElement>(null);
  const playheadCanvas = useRef<HTMLCanvasElement>(null);
  const size = useElementSize(area);

  // The whole recording across the width: zoom 1, nothing squeezed.
  const scale = useMemo<TimeScale | null>(() => {
    const duration = loaded?.waveform.duration ?? 0;
    if (!(duration > 0) || size.width <= 0) return null;
    return {
      view: { width: size.width, zoom: 1, viewStart: 0, displayTotal: duration },
      segments: buildDisplayMap(duration, []).segments,
      sourceDuration: duration,
    };
  }, [loaded, size.width]);

  const columns = useMemo(
    () =>
      loaded && scale
        ? computeWaveformColumns(scale, size.width, loaded.pyramid, loaded.waveform.sampleRate)
        : null,
    [loaded, scale, size.width],
  );

  useEffect(() => {
    const canvas = waveformCanvas.current;
    if (!canvas || !scale || size.height <= 0) return;
    const ctx = contextFor(canvas, size);
    if (!ctx) return;
    const drawing: TimelineDrawing = {
      ...size,
      scale,
      waveform: columns,
      zones: { cut, mute, gain, speed },
      visible: ALL_ZONES_VISIBLE,
      selected: null,
      preview: null,
      markInTime,
      markOutTime,
      markers,
    };
    drawTimeline(ctx, drawing);
  }, [scale, columns, size, cut, mute, gain, speed, markInTime, markOutTime, markers]);

  // The playhead follows the media element on every frame, playing or not.
  useEffect(() => {
    const canvas = playheadCanvas.current;
    if (!canvas || !scale || size.height <= 0) return;
    let lastX: number | null | undefined;
    let frame = requestAnimationFrame(function follow() {
      const element = player.element;
      const x = element ? Math.round(xOfSourceTime(scale, element.currentTime)) : null;
      if (x !== lastX) {
        lastX = x;
        const ctx = contextFor(canvas, size);
        if (ctx) drawPlayhead(ctx, { ...size, x });
      }
      frame = requestAnimationFrame(follow);
    });
    return () => cancelAnimationFrame(frame);
  }, [player, scale, size]);

  const seek = (event: MouseEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    if (scale) player.seek(clientXToTime(event.clientX - rect.left, scale));
  };

  return (
    <div className="sound-overview" ref={setArea} onClick={seek} data-testid="sound-overview">
      <canvas ref={waveformCanvas} className="sound-overview__canvas" aria-hidden />
      <canvas ref={playheadCanvas} className="sound-overview__canvas" aria-hidden />
      {!loaded && <p className="player__empty">Waveform loading...</p>}
    </div>
  );
}

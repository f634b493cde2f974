// The waveform canvas with the playhead canvas over it. The playhead canvas takes the
// pointer: a press starts a gesture whose moves and release are followed on the whole
// window, so a drag may leave the canvas.

import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { useServices } from "../shell/ShellContext";
import type { DisplayMap } from "./model/displayMap";
import type { LoadedWaveform } from "./load/waveformLoader";
import type { ZoneModeInputs } from "./timelineInteractions";
import { createTimelineRenderer, type TimelineRenderer } from "./timelineRenderer";
import type { TimelineViewStore } from "./timelineViewStore";

export interface TimelineCanvasesProps {
  view: TimelineViewStore;
  loaded: LoadedWaveform | null;
  map: DisplayMap;
  modes: ZoneModeInputs;
  /** Told of the renderer when it starts and (with null) when it stops; keep it stable. */
  onRenderer(renderer: TimelineRenderer | null): void;
}

export function TimelineCanvases({ view, loaded, map, modes, onRenderer }: TimelineCanvasesProps) {
  const { editor, player } = useServices();
  const area = useRef<HTMLDivElement>(null);
  const waveformCanvas = useRef<HTMLCanvasElement>(null);
  const playheadCanvas = useRef<HTMLCanvasElement>(null);
  const renderer = useRef<TimelineRenderer | null>(null);

  useEffect(() => {
    const box = area.current!;
    const input = playheadCanvas.current!;
    const started = createTimelineRenderer({
      editor,
      view,
      waveformCanvas: waveformCanvas.current!,
      playheadCanvas: input,
      media: () => player.element,
      seek: (time) => {
        const element = player.element;
        if (element) element.currentTime = time;
        editor.getState().setCurrentTime(time);
      },
    });
    renderer.current = started;
    onRenderer(started);

    const measure = () => started.resize(box.clientWidth, box.clientHeight);
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(box);

    const onWheel = (event: WheelEvent) => {
      const rect = input.getBoundingClientRect();
      event.preventDefault();
      started.wheel({
        x: event.clientX - rect.left,
        deltaX: event.deltaX,
        deltaY: event.deltaY,
        zoom: event.ctrlKey || event.metaKey,
      });
    };
    input.addEventListener("wheel", onWheel, { passive: false });

    return () => {
      input.removeEventListener("wheel", onWheel);
      observer?.disconnect();
      started.stop();
      renderer.current = null;
      onRenderer(null);
    };
  }, [editor, player, view, onRenderer]);

  useEffect(() => {
    renderer.current?.update({ loaded, map, modes });
  });

  const position = (event: { clientX: number; clientY: number }) => {
    const rect = playheadCanvas.current!.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };
  const setCursor = (cursor: string) => {
    if (playheadCanvas.current) playheadCanvas.current.style.cursor = cursor;
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const interactions = renderer.current?.interactions;
    if (!interactions || event.button !== 0) return;
    event.preventDefault();
    const { x, y } = position(event);
    interactions.press(x, y);
    setCursor("grabbing");
    const onMove = (move: PointerEvent) => interactions.drag(position(move).x);
    const onUp = (up: PointerEvent) => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onUp);
      interactions.release();
      const at = position(up);
      setCursor(interactions.cursorAt(at.x, at.y));
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onUp);
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const interactions = renderer.current?.interactions;
    if (!interactions || interactions.dragging()) return;
    const { x, y } = position(event);
    setCursor(interactions.cursorAt(x, y));
  };

  return (
    <div className="timeline-canvases" ref={area}>
      <canvas ref={waveformCanvas} className="timeline-canvases__waveform" />
      <canvas
        ref={playheadCanvas}
        className="timeline-canvases__playhead"
        aria-label="Waveform"
        style={{ cursor: "crosshair" }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
      />
    </div>
  );
}

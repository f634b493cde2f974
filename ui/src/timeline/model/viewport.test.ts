import { describe, expect, it } from "vitest";
import { buildDisplayMap } from "./displayMap";
import {
  applyWheel,
  clientXToTime,
  followPlayhead,
  maxViewStart,
  pixelsPerSecond,
  xOfSourceTime,
  type Viewport,
} from "./viewport";

/** 1000 px showing 100 s at zoom 1: 10 px per second. */
const view = (changes: Partial<Viewport> = {}): Viewport => ({
  width: 1000,
  zoom: 1,
  viewStart: 0,
  displayTotal: 100,
  ...changes,
});

const zoomIn = { x: 0, deltaX: 0, deltaY: -1, zoom: true };
const zoomOut = { ...zoomIn, deltaY: 1 };

describe("applyWheel", () => {
  it("zooms by 1.25 about the pointer, keeping the time under it", () => {
    const zoomed = applyWheel(view(), { ...zoomIn, x: 500 });
    expect(zoomed.zoom).toBe(1.25);
    expect(zoomed.viewStart + 500 / pixelsPerSecond(zoomed)).toBeCloseTo(50, 9);
  });

  it("keeps the zoom within 1 … 100 and the view start at 0 at zoom 1", () => {
    expect(applyWheel(view({ zoom: 100 }), zoomIn).zoom).toBe(100);
    const out = applyWheel(view({ zoom: 1.1, viewStart: 5 }), { ...zoomOut, x: 900 });
    expect(out).toMatchObject({ zoom: 1, viewStart: 0 });
  });

  it("scrolls by the vertical delta, or the horizontal one when it is 0, times 1.5", () => {
    const zoomed = view({ zoom: 4 });
    expect(applyWheel(zoomed, { x: 0, deltaX: 0, deltaY: 40, zoom: false }).viewStart).toBeCloseTo(1.5, 9);
    expect(applyWheel(zoomed, { x: 0, deltaX: 80, deltaY: 0, zoom: false }).viewStart).toBeCloseTo(3, 9);
  });

  it("stops scrolling at either end", () => {
    const zoomed = view({ zoom: 4, viewStart: 70 });
    expect(applyWheel(zoomed, { x: 0, deltaX: 0, deltaY: 10000, zoom: false }).viewStart).toBe(75);
    expect(applyWheel(zoomed, { x: 0, deltaX: 0, deltaY: -10000, zoom: false }).viewStart).toBe(0);
  });

  it("does nothing without a timeline", () => {
    const empty = view({ displayTotal: 0 });
    expect(applyWheel(empty, zoomIn)).toBe(empty);
  });
});

describe("followPlayhead", () => {
  const zoomed = view({ zoom: 10, viewStart: 20 }); // shows 20 … 30 s
  it.each<[string, number, number]>([
    ["keeps the view while the playhead is in it", 29, 20],
    ["centres on a playhead past the right edge", 31, 26],
    ["centres on a playhead before the left edge", 3, 0],
    ["stops at the last full view near the end", 99, maxViewStart(zoomed)],
  ])("%s", (_, playhead, viewStart) => {
    expect(followPlayhead(zoomed, playhead)).toBeCloseTo(viewStart, 9);
  });

  it("leaves a view zoomed about the pointer while the playhead stands still", () => {
    // Playhead at 10 s; a Ctrl+wheel notch at the right edge keeps the time under the pointer.
    let current = view();
    for (let notch = 0; notch < 12; notch++) {
      current = applyWheel(current, { ...zoomIn, x: 900 });
      current = { ...current, viewStart: followPlayhead(current, 10, 10) };
    }
    expect(current.viewStart + 900 / pixelsPerSecond(current)).toBeCloseTo(90, 9);
    expect(followPlayhead(current, 10, 10)).toBe(current.viewStart);
    // Once it moves (playback, a seek), it is brought back into view.
    expect(followPlayhead(current, 10.1, 10)).toBeLessThan(10.1);
  });
});

describe("clientXToTime", () => {
  const map = buildDisplayMap(100, [{ start: 10, end: 30 }]);
  const scale = {
    view: view({ displayTotal: map.displayDuration, width: 1000 }),
    segments: map.segments,
    sourceDuration: 100,
  };

  it("maps x through the display map to source time", () => {
    const x = xOfSourceTime(scale, 50);
    expect(clientXToTime(x, scale)).toBeCloseTo(50, 9);
  });

  it("clamps beyond either end of the timeline", () => {
    expect(clientXToTime(-50, scale)).toBe(0);
    expect(clientXToTime(5000, scale)).toBeCloseTo(100, 9);
  });

  it("is 0 without a decoded waveform", () => {
    expect(clientXToTime(300, null)).toBe(0);
  });
});

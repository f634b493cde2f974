import { describe, expect, it } from "vitest";
import type { TimelineMarker } from "../../core/documentTypes";
import { seededRandom } from "../../test/words";
import { buildDisplayMap, displayToSource } from "../model/displayMap";
import { buildPeakPyramid } from "../model/peakPyramid";
import type { TimeScale } from "../model/viewport";
import { ALL_ZONES_VISIBLE } from "../model/zones";
import { recordingContext } from "../testing/recordingContext";
import {
  computeWaveformColumns,
  drawTimeline,
  MIN_SCALED_PEAK,
  waveformFullScale,
  type TimelineDrawing,
} from "./drawTimeline";
import { MARK_COLOR, WAVEFORM_COLOR, ZONE_LOOKS } from "./palette";

const WIDTH = 200;
const HEIGHT = 121; // band 21 … 121, centre 71, peaks reach 45 px

function drawing(
  changes: Partial<TimelineDrawing> = {},
  duration = 20,
  cuts: Array<[number, number]> = [],
): TimelineDrawing {
  const map = buildDisplayMap(
    duration,
    cuts.map(([start, end]) => ({ start, end })),
  );
  const scale: TimeScale = {
    view: { width: WIDTH, zoom: 1, viewStart: 0, displayTotal: map.displayDuration },
    segments: map.segments,
    sourceDuration: duration,
  };
  return {
    width: WIDTH,
    height: HEIGHT,
    scale,
    waveform: null,
    zones: { cut: [], mute: [], gain: [], speed: [] },
    visible: ALL_ZONES_VISIBLE,
    selected: null,
    preview: null,
    markInTime: null,
    markOutTime: null,
    markers: [],
    ...changes,
  };
}

/** The waveform strokes as [column, top, bottom], read from the recorded path. */
function strokes(calls: ReturnType<typeof recordingContext>) {
  const moves = calls.of("moveTo");
  const lines = calls.of("lineTo");
  return moves
    .filter((move) => move.strokeStyle === "#4a4d5e")
    .map((move, i) => [move.args[0] as number, move.args[1] as number, lines[i].args[1] as number]);
}

describe("drawTimeline", () => {
  it("draws each column from its lowest to its highest sample, as a scan of every sample would", () => {
    const rate = 1000;
    const random = seededRandom(11);
    const samples = Int16Array.from({ length: 15 * rate }, () => Math.round(random() * 65535) - 32768);
    // A 20 s timeline with a 15 s rendering and a cut squeezed in the adjusted view.
    const view = drawing({}, 20, [[4, 9]]);
    view.waveform = computeWaveformColumns(view.scale, WIDTH, buildPeakPyramid(samples), rate);
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, view);

    const { segments } = view.scale;
    const { displayTotal } = view.scale.view;
    const pps = WIDTH / displayTotal;
    // The recording's loudest sample reaches the full 45 px.
    const peak = samples.reduce((most, sample) => Math.max(most, Math.abs(sample)), 0);
    const expected: number[][] = [];
    for (let column = 0; column < WIDTH; column++) {
      const t0 = displayToSource(column / pps, segments, displayTotal, 20);
      const t1 = displayToSource((column + 1) / pps, segments, displayTotal, 20);
      const from = Math.floor(t0 * rate);
      if (from >= samples.length) break;
      let low = 0;
      let high = 0;
      for (let i = from; i < Math.min(Math.ceil(t1 * rate), samples.length); i++) {
        low = Math.min(low, samples[i]);
        high = Math.max(high, samples[i]);
      }
      expected.push([column + 0.5, 71 + (low / peak) * 45, 71 + (high / peak) * 45]);
    }
    const drawn = strokes(recorded);
    // The rendering ends before the timeline does: the last columns stay empty.
    expect(expected.length).toBeLessThan(WIDTH);
    expect(drawn).toHaveLength(expected.length);
    drawn.forEach((stroke, i) => stroke.forEach((value, j) => expect(value).toBeCloseTo(expected[i][j], 4)));
  });

  it("scales a quiet recording to its own peak, the same in every view of it", () => {
    const rate = 100;
    // 20 s: a peak of 1/10 full scale in the first half, 1/20 in the second.
    const samples = Int16Array.from(
      { length: 20 * rate },
      (_, i) => (i % 2 ? 1 : -1) * (i < 1000 ? 3277 : 1638),
    );
    const pyramid = buildPeakPyramid(samples);
    const tallest = (view: TimelineDrawing) => {
      view.waveform = computeWaveformColumns(view.scale, WIDTH, pyramid, rate);
      const recorded = recordingContext();
      drawTimeline(recorded.ctx, view);
      return Math.max(...strokes(recorded).map(([, top, bottom]) => Math.abs(bottom - top)));
    };
    // The band is 100 px high: the loudest sample reaches 90 % of half of it either side.
    expect(tallest(drawing({}, 20))).toBeCloseTo(90, 1);
    const secondHalf = drawing({}, 20);
    secondHalf.scale.view = { ...secondHalf.scale.view, zoom: 2, viewStart: 10 };
    expect(tallest(secondHalf)).toBeCloseTo(45, 0);
  });

  it.each([
    ["a loud recording keeps full scale", 32767, 32767],
    ["a quiet one its own peak", 3277, 3277],
    ["near silence is raised only so far", 20, MIN_SCALED_PEAK],
    ["a silent one draws nothing taller", 0, MIN_SCALED_PEAK],
    ["the lowest sample counts as a peak", -32768, 32768],
  ])("waveform full scale: %s", (_case, peak, scale) => {
    expect(waveformFullScale(peak)).toBe(scale);
  });

  it("numbers markers in time order over all of them, also those scrolled out of view", () => {
    const marker = (id: string, time: number): TimelineMarker => ({ id, time, label: id, color: "#6366f1" });
    const view = drawing({ markers: [marker("late", 18), marker("early", 1), marker("middle", 15)] });
    view.scale.view = { ...view.scale.view, zoom: 2, viewStart: 10 };
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, view);
    const texts = recorded.of("fillText").map((call) => call.args[0]);
    expect(texts).toEqual(expect.arrayContaining(["2", "middle", "3", "late"]));
    expect(texts).not.toContain("1");
    expect(texts).not.toContain("early");
  });

  it("keeps a marker's numbered disc and label whole at the timeline's start and end, its stem at its time", () => {
    const marker = (id: string, time: number): TimelineMarker => ({ id, time, label: id, color: "#6366f1" });
    const view = drawing({ markers: [marker("start", 0), marker("end", 20)] });
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, view);
    const discs = recorded.of("arc").filter((call) => call.args[2] === 7);
    expect(discs.map((call) => call.args[0])).toEqual([8, WIDTH - 8]);
    const numbers = recorded.of("fillText").filter((call) => call.args[0] === "1" || call.args[0] === "2");
    expect(numbers.map((call) => call.args[1])).toEqual([8, WIDTH - 8]);
    // The first label follows its disc rather than covering it.
    expect(recorded.of("fillText").find((call) => call.args[0] === "start")?.args[1]).toBe(13);
    const stems = recorded.of("fillRect").filter((call) => call.args[2] === 1 && call.args[1] === 19);
    expect(stems.map((call) => call.args[0])).toEqual([0, WIDTH - 1]);
  });

  it("hides a speed zone's label when its middle is within 12 px of an edge", () => {
    const speed = (id: string, start: number, end: number) => ({ id, start, end, speed: 1.5 });
    // 10 px per second: middles at 10 px, 100 px and 195 px.
    const zones = {
      cut: [],
      mute: [],
      gain: [],
      speed: [speed("a", 0, 2), speed("b", 9, 11), speed("c", 19, 20)],
    };
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, drawing({ zones }));
    expect(recorded.of("fillText").filter((call) => call.args[0] === "1.50x")).toHaveLength(1);
  });

  it("draws a cut as a sliver in the adjusted view and the zones after it further left", () => {
    const zones = {
      cut: [{ id: "cut_1", start: 4, end: 9 }],
      mute: [{ id: "mute_2", start: 10, end: 12 }],
      gain: [],
      speed: [],
    };
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, drawing({ zones }, 20, [[4, 9]]));
    const rects = recorded.of("fillRect").filter((call) => call.args[1] === 21);
    const pps = WIDTH / (20 - 5 + 0.08);
    expect(rects[0].args[2]).toBeCloseTo(0.08 * pps, 6);
    expect(rects[1].args[0]).toBeCloseTo(5.08 * pps, 6);
  });

  it("paints the waveform over the zones' fills but under every mark, and the selected zone's handles last", () => {
    // A selected cut under a later mute zone, marks, a marker and a creation preview.
    const view = drawing({
      zones: {
        cut: [{ id: "cut_1", start: 4, end: 9 }],
        mute: [{ id: "mute_2", start: 6, end: 12 }],
        gain: [],
        speed: [],
      },
      selected: { type: "cut", id: "cut_1" },
      markInTime: 2,
      markOutTime: 14,
      markers: [{ id: "m", time: 9, label: "Intro", color: "#6366f1" }],
      preview: { kind: "gain", anchor: 15, current: 18 },
    });
    const loud = Int16Array.from({ length: 2000 }, (_, i) => (i % 2 ? 20000 : -20000));
    view.waveform = computeWaveformColumns(view.scale, WIDTH, buildPeakPyramid(loud), 100);
    const recorded = recordingContext();
    drawTimeline(recorded.ctx, view);
    const { calls } = recorded;
    const at = (test: (call: (typeof calls)[number]) => boolean) =>
      calls.flatMap((call, index) => (test(call) ? [index] : []));

    const waveform = at((call) => call.method === "stroke" && call.strokeStyle === WAVEFORM_COLOR);
    const zoneFills = at(
      (call) =>
        call.method === "fillRect" &&
        /^rgba\((239, 68, 68|59, 130, 246), 0\.(46|62|3)\)$/.test(String(call.fillStyle)),
    );
    const marks = at((call) => call.method === "stroke" && call.strokeStyle === MARK_COLOR);
    const markerDisc = at((call) => call.method === "arc" && call.args[2] === 7);
    const selection = at(
      (call) =>
        (call.method === "strokeRect" && call.strokeStyle === ZONE_LOOKS.cut.selectedOutline.color) ||
        (call.method === "arc" && call.args[2] === 6),
    );

    expect(waveform).toHaveLength(1);
    expect(zoneFills).toHaveLength(2);
    expect(Math.max(...zoneFills)).toBeLessThan(waveform[0]);
    expect(waveform[0]).toBeLessThan(Math.min(...marks, ...markerDisc));
    expect(selection).toHaveLength(3);
    // Nothing but the handles' own paths and fills comes after the selection starts.
    const after = calls.slice(selection[0]).map((call) => call.method);
    expect(new Set(after)).toEqual(new Set(["strokeRect", "beginPath", "arc", "fill"]));
  });
});

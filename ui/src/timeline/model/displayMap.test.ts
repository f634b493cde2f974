import { describe, expect, it } from "vitest";
import type { TimeRange } from "../../core/documentTypes";
import { droppedStretches, getKeepSegments } from "../../core/editDecisions";
import { ABC } from "../../test/words";
import {
  buildDisplayMap,
  displayToSource,
  keptDisplayLength,
  mergeCutRanges,
  sourceToDisplay,
} from "./displayMap";

const cut = (start: number, end: number): TimeRange => ({ start, end });

describe("mergeCutRanges", () => {
  it.each<[string, TimeRange[], Array<[number, number]>]>([
    ["merges overlapping cuts", [cut(5, 8), cut(2, 6)], [[2, 8]]],
    ["merges touching cuts", [cut(2, 4), cut(4, 6)], [[2, 6]]],
    ["keeps a cut inside another as the outer one", [cut(2, 9), cut(3, 4)], [[2, 9]]],
    [
      "clamps cuts to the source",
      [cut(-3, 1), cut(9, 14)],
      [
        [0, 1],
        [9, 10],
      ],
    ],
    ["ignores cuts wholly outside the source", [cut(-5, -1), cut(11, 12), cut(4, 4)], []],
  ])("%s", (_, cuts, merged) => {
    expect(mergeCutRanges(cuts, 10).map((c) => [c.start, c.end])).toEqual(merged);
  });
});

describe("buildDisplayMap", () => {
  it("is one keep segment with equal axes without cuts", () => {
    expect(buildDisplayMap(42, [])).toEqual({
      segments: [{ kind: "keep", sourceStart: 0, sourceEnd: 42, displayStart: 0, displayEnd: 42 }],
      displayDuration: 42,
    });
  });

  it("has no segments for an empty source", () => {
    expect(buildDisplayMap(0, [cut(1, 2)])).toEqual({ segments: [], displayDuration: 0 });
  });

  it("squeezes a long cut to 0.08 s and keeps a short one as it is", () => {
    const map = buildDisplayMap(20, [cut(2, 5), cut(10, 10.05)]);
    expect(map.segments.map((s) => [s.kind, s.displayEnd - s.displayStart])).toEqual([
      ["keep", 2],
      ["cut", expect.closeTo(0.08, 9)],
      ["keep", expect.closeTo(5, 9)],
      ["cut", expect.closeTo(0.05, 9)],
      ["keep", expect.closeTo(9.95, 9)],
    ]);
    expect(map.displayDuration).toBeCloseTo(20 - 3 - 0.05 + 0.08 + 0.05, 9);
    expect(keptDisplayLength(map)).toBeCloseTo(20 - 3 - 0.05, 9);
  });

  it("squeezes what the export drops around a deleted word, and keeps the lead-in and the tail", () => {
    // Words A 0.5–1.0, B 1.2–1.6, C 2.0–2.4 with B cut: the export keeps 0–1.0 and 2.0–10.
    const dropped = droppedStretches(getKeepSegments(ABC, [cut(1.2, 1.6)], 10), 10);
    const map = buildDisplayMap(10, dropped);
    expect(map.segments.map((s) => [s.kind, s.sourceStart, s.sourceEnd])).toEqual([
      ["keep", 0, 1.0],
      ["cut", 1.0, 2.0],
      ["keep", 2.0, 10],
    ]);
    expect(keptDisplayLength(map)).toBeCloseTo(9, 9);
  });

  it("shows overlapping and touching cuts as one sliver", () => {
    const map = buildDisplayMap(10, [cut(1, 3), cut(2, 4), cut(4, 5)]);
    expect(map.segments.map((s) => s.kind)).toEqual(["keep", "cut", "keep"]);
    expect(map.displayDuration).toBeCloseTo(10 - 4 + 0.08, 9);
  });

  it("starts and ends with a cut when the cuts reach the source's ends", () => {
    const map = buildDisplayMap(10, [cut(-1, 2), cut(8, 12)]);
    expect(map.segments.map((s) => [s.kind, s.sourceStart, s.sourceEnd])).toEqual([
      ["cut", 0, 2],
      ["keep", 2, 8],
      ["cut", 8, 10],
    ]);
  });
});

describe("sourceToDisplay and displayToSource", () => {
  const { segments, displayDuration } = buildDisplayMap(20, [cut(2, 5)]);

  it.each<[string, number, number]>([
    ["keeps times before the cut", 1, 1],
    ["lands a time inside the cut proportionally in its sliver", 3.5, 2.04],
    ["moves times after the cut left by the removed length", 10, 7.08],
    ["clamps a time before the start", -4, 0],
    ["clamps a time after the end", 30, displayDuration],
  ])("%s", (_, source, display) => {
    expect(sourceToDisplay(source, segments, 20)).toBeCloseTo(display, 9);
  });

  it.each([0, 1, 2, 3.5, 5, 10, 20])("maps %s s there and back", (source) => {
    const display = sourceToDisplay(source, segments, 20);
    expect(displayToSource(display, segments, displayDuration, 20)).toBeCloseTo(source, 9);
  });

  it("clamps display times into the timeline", () => {
    expect(displayToSource(-1, segments, displayDuration, 20)).toBe(0);
    expect(displayToSource(displayDuration + 5, segments, displayDuration, 20)).toBeCloseTo(20, 9);
  });

  it("passes times through clamped without segments", () => {
    expect(sourceToDisplay(7, [], 5)).toBe(5);
    expect(displayToSource(-2, [], 0, 5)).toBe(0);
    expect(displayToSource(3, [], 0, 5)).toBe(3);
  });
});

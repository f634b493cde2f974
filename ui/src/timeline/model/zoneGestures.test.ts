import { describe, expect, it } from "vitest";
import type { TimeRange } from "../../core/documentTypes";
import { createdRange, movedBounds, resizedBounds, type ZoneEdge } from "./zoneGestures";

const zone = { start: 10, end: 20 };

describe("resizedBounds", () => {
  it.each<[string, ZoneEdge, number, [number, number] | null]>([
    ["moves the start edge by the delta", "start", -4, [6, 20]],
    ["stops a start edge dragged past the end 0.05 s before it", "start", 30, [19.95, 20]],
    ["stops a start edge at 0", "start", -30, [0, 20]],
    ["moves the end edge by the delta", "end", 3, [10, 23]],
    ["stops an end edge dragged past the duration at the duration", "end", 500, [10, 60]],
    ["stops an end edge dragged before the start 0.05 s after it", "end", -30, [10, 10.05]],
  ])("%s", (_, edge, delta, bounds) => {
    const result = resizedBounds(edge, zone, delta, 60);
    expect(result && [result.start, result.end]).toEqual(bounds);
  });

  it("gives nothing while the duration is unknown", () => {
    expect(resizedBounds("end", zone, 1, 0)).toBeNull();
  });
});

describe("movedBounds", () => {
  it.each<[string, number, [number, number]]>([
    ["keeps the length", 5, [15, 25]],
    ["stops at the start of the media", -15, [0, 10]],
    ["stops where the end meets the duration", 100, [50, 60]],
  ])("%s", (_, delta, bounds) => {
    const { start, end } = movedBounds(zone, delta, 60);
    expect([start, end]).toEqual(bounds);
  });
});

describe("createdRange", () => {
  it.each<[string, number, number, TimeRange | null]>([
    ["makes nothing of a 5 ms drag", 10, 10.005, null],
    ["makes a zone of a 50 ms drag", 10, 10.05, { start: 10, end: 10.05 }],
    ["makes the same zone of a drag from right to left", 10.05, 10, { start: 10, end: 10.05 }],
    ["accepts exactly 10 ms despite binary rounding", 0.2, 0.21, { start: 0.2, end: 0.21 }],
  ])("%s", (_, anchor, current, range) => {
    expect(createdRange(anchor, current)).toEqual(range);
  });
});

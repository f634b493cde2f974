import { describe, expect, it } from "vitest";
import {
  formatGain,
  formatSpeed,
  formatZoneTime,
  globalGainFromField,
  liveSelection,
  previewMarginFromField,
  previewWindow,
  visibleSections,
  zoneGainFromField,
  zoneSpeedFromField,
  type ZoneLists,
} from "./zoneRules";

const lists = (counts: Partial<Record<keyof ZoneLists, number>>): ZoneLists => {
  const make = (prefix: string, n = 0) =>
    Array.from({ length: n }, (_, i) => ({
      id: `${prefix}_${i}`,
      start: i,
      end: i + 1,
      gainDb: 0,
      speed: 1,
    }));
  return {
    cutRanges: make("cut", counts.cutRanges),
    muteRanges: make("mute", counts.muteRanges),
    gainRanges: make("gain", counts.gainRanges),
    speedRanges: make("speed", counts.speedRanges),
  };
};

describe("the zone editor's sections", () => {
  const oneOfEach = lists({ cutRanges: 1, muteRanges: 1, gainRanges: 1, speedRanges: 1 });
  it.each([
    ["all kinds with zones for 'all'", oneOfEach, "all", ["cut", "mute", "gain", "speed"]],
    ["only the filtered kind", oneOfEach, "mute", ["mute"]],
    ["nothing when the filtered kind has no zones", lists({ cutRanges: 2 }), "gain", []],
    ["no section for an empty kind", lists({ cutRanges: 1, speedRanges: 1 }), "all", ["cut", "speed"]],
  ] as const)("show %s", (_case, zones, filter, kinds) => {
    expect(visibleSections(zones, filter)).toEqual(kinds);
  });

  it("forget a selected zone once it has left its list", () => {
    const zones = lists({ gainRanges: 1 });
    expect(liveSelection(zones, { kind: "gain", id: "gain_0" })).toEqual({ kind: "gain", id: "gain_0" });
    expect(liveSelection(zones, { kind: "cut", id: "gain_0" })).toBeNull();
    expect(liveSelection(lists({}), { kind: "gain", id: "gain_0" })).toBeNull();
  });
});

describe("the zone editor's texts", () => {
  it.each([
    [0, "0.0s"],
    [12.5, "12.5s"],
    [1.1, "1.1s"],
    [59.96, "59.9s"],
    [60, "1:00.0"],
    [65.37, "1:05.3"],
    [3723.25, "62:03.2"],
  ])("write %d s as %s", (seconds, text) => {
    expect(formatZoneTime(seconds)).toBe(text);
  });

  it("write gains with a sign when positive and speeds with two decimals", () => {
    expect([formatGain(3), formatGain(0), formatGain(-6.25)]).toEqual(["+3.0 dB", "0.0 dB", "-6.3 dB"]);
    expect([formatSpeed(1.5), formatSpeed(4)]).toEqual(["1.50x", "4.00x"]);
  });
});

describe("the zone editor's fields", () => {
  it.each([
    ["global gain", globalGainFromField, "30", 24],
    ["global gain", globalGainFromField, "-30", -24],
    ["global gain", globalGainFromField, "", 0],
    ["a zone's gain", zoneGainFromField, "", 0],
    ["a zone's gain", zoneGainFromField, "40", 40],
    ["a zone's speed", zoneSpeedFromField, "", 1],
    ["a zone's speed", zoneSpeedFromField, "0", 1],
    ["a zone's speed", zoneSpeedFromField, "8", 8],
    ["the preview margin", previewMarginFromField, "x", 0],
    ["the preview margin", previewMarginFromField, "2.5", 2.5],
  ])("%s typed as %j passes %d", (_field, read, text, value) => {
    expect(read(text)).toBe(value);
  });
});

describe("a zone's preview", () => {
  it.each([
    ["starts at 0 for a zone near the start", { start: 0.4, end: 2 }, 1, 10, NaN, { start: 0, stop: 3 }],
    ["stops at the media's end", { start: 5, end: 9.5 }, 1, 10, NaN, { start: 4, stop: 10 }],
    [
      "uses the element's duration before the store knows one",
      { start: 5, end: 9.5 },
      1,
      0,
      9.8,
      { start: 4, stop: 9.8 },
    ],
    ["is not limited without any duration", { start: 5, end: 9.5 }, 2, 0, NaN, { start: 3, stop: 11.5 }],
  ])("%s", (_case, zone, margin, storeDuration, elementDuration, window) => {
    expect(previewWindow(zone, margin, storeDuration, elementDuration)).toEqual(window);
  });
});

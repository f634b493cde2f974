// The rules the editor and the processing service must agree on, checked against the one
// table both test suites read (testdata/edit-rules.json), so neither side can drift.

import { describe, expect, it } from "vitest";
import {
  MAX_GLOBAL_GAIN_DB,
  MAX_SPEED,
  MIN_GLOBAL_GAIN_DB,
  MIN_SPEED,
  speedAt,
} from "../../core/editDecisions";
import { newBackgroundMusic } from "../../panels/music/musicSettings";
import sharedRules from "../../../../testdata/edit-rules.json";

interface SharedRules {
  speedAtTime: { case: string; zones: [number, number, number][]; time: number; speed: number }[];
  zoneSpeed: { min: number; max: number };
  globalGainDb: { min: number; max: number };
  musicDefaults: Record<string, number | boolean>;
}

const rules = sharedRules as unknown as SharedRules;

describe("the rules shared with the processing service", () => {
  it.each(rules.speedAtTime)("sets the speed at a time: $case", ({ zones, time, speed }) => {
    const ranges = zones.map(([start, end, value], i) => ({ id: `speed_${i}`, start, end, speed: value }));
    expect(speedAt(time, ranges)).toBe(speed);
  });

  it("offers the zone speeds and the gain range of the table", () => {
    expect([MIN_SPEED, MAX_SPEED]).toEqual([rules.zoneSpeed.min, rules.zoneSpeed.max]);
    expect([MIN_GLOBAL_GAIN_DB, MAX_GLOBAL_GAIN_DB]).toEqual([
      rules.globalGainDb.min,
      rules.globalGainDb.max,
    ]);
  });

  it("starts new music with the table's defaults", () => {
    expect(newBackgroundMusic("/m.mp3")).toEqual({ path: "/m.mp3", ...rules.musicDefaults });
  });
});

import { describe, expect, it } from "vitest";
import { hitTestZones, type HitTestInput } from "./hitTest";
import { ALL_ZONES_VISIBLE, type ZoneLists } from "./zones";

// 10 px per second; the canvas is 121 px high, so the band runs 21 … 121, centre 71.
const zones: ZoneLists = {
  cut: [{ id: "cut_1", start: 10, end: 20 }],
  mute: [
    { id: "mute_2", start: 15, end: 30 },
    { id: "mute_3", start: 40, end: 41 },
  ],
  gain: [],
  speed: [{ id: "speed_4", start: 50, end: 60 }],
};

const input = (changes: Partial<HitTestInput>): HitTestInput => ({
  x: 0,
  y: 71,
  height: 121,
  hover: false,
  zones,
  visible: ALL_ZONES_VISIBLE,
  selected: null,
  xOf: (t) => t * 10,
  ...changes,
});

describe("hitTestZones", () => {
  it.each<[string, Partial<HitTestInput>, ReturnType<typeof hitTestZones>]>([
    [
      "catches an unselected zone's edge near its handle",
      { x: 108 },
      { type: "cut", id: "cut_1", edge: "start" },
    ],
    ["catches the end edge within 10 px", { x: 209 }, { type: "cut", id: "cut_1", edge: "end" }],
    [
      "selects the body near the top of the band instead of grabbing an unselected edge",
      { x: 101, y: 25 },
      { type: "cut", id: "cut_1", edge: "move" },
    ],
    [
      "grabs the selected zone's edge at any height",
      { x: 101, y: 25, selected: { type: "cut", id: "cut_1" } },
      { type: "cut", id: "cut_1", edge: "start" },
    ],
    ["lets a cut win over a mute it overlaps", { x: 170 }, { type: "cut", id: "cut_1", edge: "move" }],
    [
      "finds the mute under a hidden cut",
      { x: 170, visible: { ...ALL_ZONES_VISIBLE, cut: false } },
      { type: "mute", id: "mute_2", edge: "move" },
    ],
    ["catches a narrow zone by its start edge", { x: 406 }, { type: "mute", id: "mute_3", edge: "start" }],
    ["finds nothing on the ruler", { x: 150, y: 20 }, null],
    ["finds nothing below the band", { x: 150, y: 122 }, null],
    ["finds nothing between zones", { x: 350 }, null],
    ["ignores unselected zones when hovering", { x: 100, hover: true }, null],
    [
      "hovers over the selected zone's edge within 8 px",
      { x: 592, y: 30, hover: true, selected: { type: "speed", id: "speed_4" } },
      { type: "speed", id: "speed_4", edge: "end" },
    ],
    ["does not hover 9 px away", { x: 591, hover: true, selected: { type: "speed", id: "speed_4" } }, null],
    ["hovering a body is no hit", { x: 550, hover: true, selected: { type: "speed", id: "speed_4" } }, null],
  ])("%s", (_, changes, hit) => {
    expect(hitTestZones(input(changes))).toEqual(hit);
  });
});

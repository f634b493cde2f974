import { describe, expect, it, vi } from "vitest";
import type { ZoneKind } from "../core/documentTypes";
import { buildDisplayMap } from "./model/displayMap";
import type { TimeScale } from "./model/viewport";
import { storeWithMedia } from "../test/editorFixture";
import { createTimelineInteractions, type ZoneModeInputs } from "./timelineInteractions";
import { createTimelineViewStore } from "./timelineViewStore";

// 600 px showing 60 s: 10 px per second. The canvas is 121 px high; the band's centre is at 71.
const CENTRE = 71;
const x = (seconds: number) => seconds * 10;

function setup(mode: ZoneKind | null = null) {
  const editor = storeWithMedia({ words: [], duration: 60 });
  const view = createTimelineViewStore();
  const map = buildDisplayMap(60, []);
  const scale: TimeScale = {
    view: { width: 600, zoom: 1, viewStart: 0, displayTotal: 60 },
    segments: map.segments,
    sourceDuration: 60,
  };
  const modes: ZoneModeInputs = {
    modes: { cut: mode === "cut", mute: mode === "mute", gain: mode === "gain", speed: mode === "speed" },
    gainDb: -6,
    speed: 1.5,
  };
  const seek = vi.fn();
  const interactions = createTimelineInteractions({
    editor,
    view,
    scale: () => scale,
    height: () => 121,
    modes: () => modes,
    seek,
  });
  const gesture = (from: number, ...to: number[]) => {
    interactions.press(x(from), CENTRE);
    for (const point of to) interactions.drag(x(point));
    interactions.release();
  };
  return { editor, view, interactions, seek, gesture };
}

const bounds = (zones: Array<{ start: number; end: number }>) => zones.map((z) => [z.start, z.end]);

describe("pressing and dragging on the timeline", () => {
  it("selects a zone pressed in cut mode instead of starting a new cut", () => {
    const { editor, view, gesture } = setup("cut");
    editor.getState().addMuteRange(10, 20);
    gesture(15, 25);
    expect(editor.getState().cutRanges).toEqual([]);
    expect(view.getState().selected).toEqual({ type: "mute", id: editor.getState().muteRanges[0].id });
  });

  it("starts a new cut on a zone whose kind is hidden", () => {
    const { editor, view, gesture } = setup("cut");
    editor.getState().addMuteRange(10, 20);
    view.getState().toggleVisible("mute");
    gesture(25, 15);
    expect(bounds(editor.getState().cutRanges)).toEqual([[15, 25]]);
  });

  it.each<[ZoneKind, string, Record<string, number>]>([
    ["cut", "cutRanges", {}],
    ["mute", "muteRanges", {}],
    ["gain", "gainRanges", { gainDb: -6 }],
    ["speed", "speedRanges", { speed: 1.5 }],
  ])("creates a %s zone with the mode's value from a drag either way", (mode, list, values) => {
    const { editor, view, gesture } = setup(mode);
    gesture(30, 35, 22);
    const zones = editor.getState()[list as "cutRanges"];
    expect(zones).toEqual([expect.objectContaining({ start: 22, end: 30, ...values })]);
    expect(view.getState().preview).toBeNull();
  });

  it("creates nothing from a press without a drag", () => {
    const { editor, gesture } = setup("cut");
    gesture(30);
    expect(editor.getState().cutRanges).toEqual([]);
  });

  it("resizes the selected zone by its edge, not shorter than 0.05 s", () => {
    const { editor, view, gesture } = setup();
    editor.getState().addCutRange(10, 20);
    const id = editor.getState().cutRanges[0].id;
    view.getState().select({ type: "cut", id });
    gesture(20, 25, 40);
    expect(bounds(editor.getState().cutRanges)).toEqual([[10, 40]]);
    gesture(10, 45);
    expect(bounds(editor.getState().cutRanges)).toEqual([[39.95, 40]]);
  });

  it("grabs an unselected zone's edge only near its handle", () => {
    const { editor, interactions } = setup();
    editor.getState().addCutRange(10, 20);
    interactions.press(x(10), 25);
    interactions.drag(x(14));
    interactions.release();
    // Near the top of the band the press only selected the zone's body: a move.
    expect(bounds(editor.getState().cutRanges)).toEqual([[14, 24]]);
  });

  it("moves a zone by its body, keeping its length, within the media", () => {
    const { editor, gesture } = setup();
    editor.getState().addGainRange(10, 20, 3);
    gesture(15, 18);
    expect(bounds(editor.getState().gainRanges)).toEqual([[13, 23]]);
    gesture(18, 100);
    expect(bounds(editor.getState().gainRanges)).toEqual([[50, 60]]);
  });

  it("takes back a whole resize and a whole move with one undo each", () => {
    const { editor, view, gesture } = setup();
    editor.getState().addCutRange(10, 20);
    view.getState().select({ type: "cut", id: editor.getState().cutRanges[0].id });
    gesture(20, 22, 25, 30);
    gesture(15, 16, 18);
    expect(bounds(editor.getState().cutRanges)).toEqual([[13, 33]]);
    editor.getState().undo();
    expect(bounds(editor.getState().cutRanges)).toEqual([[10, 30]]);
    editor.getState().undo();
    expect(bounds(editor.getState().cutRanges)).toEqual([[10, 20]]);
  });

  it("leaves the document and its history alone when a zone is only clicked", () => {
    const { editor, view, gesture } = setup();
    editor.getState().addCutRange(10, 20);
    const before = editor.getState().cutRanges;
    gesture(15);
    expect(editor.getState().cutRanges).toBe(before);
    expect(view.getState().selected?.id).toBe(before[0].id);
    editor.getState().undo();
    expect(editor.getState().cutRanges).toEqual([]);
  });

  it("scrubs on the press and every move, clamped to the timeline", () => {
    const { seek, gesture } = setup();
    gesture(12, 30, 70);
    expect(seek.mock.calls.map(([t]) => t)).toEqual([12, 30, 60]);
  });

  it("clears the selection on a press outside every zone", () => {
    const { editor, view, gesture } = setup();
    editor.getState().addCutRange(10, 20);
    view.getState().select({ type: "cut", id: editor.getState().cutRanges[0].id });
    gesture(40);
    expect(view.getState().selected).toBeNull();
  });

  it("stops a resize at Escape, keeping the bounds reached", () => {
    const { editor, view, interactions } = setup();
    editor.getState().addCutRange(10, 20);
    view.getState().select({ type: "cut", id: editor.getState().cutRanges[0].id });
    interactions.press(x(20), CENTRE);
    interactions.drag(x(25));
    interactions.escape();
    interactions.drag(x(30));
    expect(interactions.cursorAt(x(30), CENTRE)).toBe("grabbing");
    interactions.release();
    expect(bounds(editor.getState().cutRanges)).toEqual([[10, 25]]);
    expect(view.getState().selected).toBeNull();
    editor.getState().undo();
    expect(bounds(editor.getState().cutRanges)).toEqual([[10, 20]]);
  });

  it("shows the resize cursor over the selected zone's edges only", () => {
    const { editor, view, interactions } = setup();
    editor.getState().addCutRange(10, 20);
    expect(interactions.cursorAt(x(10), CENTRE)).toBe("crosshair");
    view.getState().select({ type: "cut", id: editor.getState().cutRanges[0].id });
    expect(interactions.cursorAt(x(10) - 8, 30)).toBe("ew-resize");
    expect(interactions.cursorAt(x(15), CENTRE)).toBe("crosshair");
  });

  it("shows the zone-making cursor while a zone mode is on", () => {
    const { interactions } = setup("mute");
    expect(interactions.cursorAt(x(15), CENTRE)).toBe("cell");
  });
});

import { describe, expect, it } from "vitest";
import { storeWithMedia } from "../test/editorFixture";

const settings = { minSilenceMs: 500, silenceDb: -40, preBufferMs: 80, postBufferMs: 120 };
const pause = (start: number, end: number) => ({ start, end, duration: end - start });

describe("silence-trim groups", () => {
  it("applies a pass as one group with one cut per usable pause", () => {
    const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
    const store = storeWithMedia({ clock });
    store.getState().addCutRange(0.1, 0.2);
    const result = store.getState().applySilenceTrimGroup({
      sourceRanges: [pause(3, 4), pause(5, 5.15), pause(6, 7)],
      settings,
    });
    expect(result).toEqual({ groupId: "trimgrp_1", appliedCount: 2 });
    const { cutRanges, silenceTrimGroups } = store.getState();
    expect(cutRanges.map((c) => [c.id, c.trimGroupId])).toEqual([
      ["cut_1", undefined],
      ["cut_2", "trimgrp_1"],
      ["cut_3", "trimgrp_1"],
    ]);
    expect(cutRanges[1].start).toBeCloseTo(3.08, 9);
    expect(cutRanges[1].end).toBeCloseTo(3.88, 9);
    expect(silenceTrimGroups).toEqual([
      {
        id: "trimgrp_1",
        sourceRanges: [pause(3, 4), pause(5, 5.15), pause(6, 7)],
        settings,
        createdAt: "2024-05-01T10:00:00.000Z",
        updatedAt: "2024-05-01T10:00:00.000Z",
      },
    ]);
  });

  it("re-applies a group in place: same creation time and position, new cuts after the others", () => {
    const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
    const store = storeWithMedia({ clock });
    const first = store.getState().applySilenceTrimGroup({ sourceRanges: [pause(3, 4)], settings });
    store.getState().applySilenceTrimGroup({ sourceRanges: [pause(8, 9)], settings });
    store.getState().addCutRange(0.1, 0.2);
    clock.time = new Date("2024-05-01T10:05:00.000Z");
    const again = store.getState().applySilenceTrimGroup({
      groupId: first.groupId,
      sourceRanges: [pause(5, 6), pause(6.5, 7)],
      settings,
    });
    expect(again).toEqual({ groupId: "trimgrp_1", appliedCount: 2 });
    const { cutRanges, silenceTrimGroups } = store.getState();
    expect(cutRanges.map((c) => c.id)).toEqual(["cut_2", "cut_3", "cut_4", "cut_5"]);
    expect(cutRanges.map((c) => c.trimGroupId)).toEqual(["trimgrp_2", undefined, "trimgrp_1", "trimgrp_1"]);
    expect(silenceTrimGroups.map((g) => g.id)).toEqual(["trimgrp_1", "trimgrp_2"]);
    expect(silenceTrimGroups[0]).toMatchObject({
      createdAt: "2024-05-01T10:00:00.000Z",
      updatedAt: "2024-05-01T10:05:00.000Z",
    });
  });

  it("makes a new group, with a new id, for a group id it does not know", () => {
    const store = storeWithMedia();
    const result = store.getState().applySilenceTrimGroup({
      groupId: "trimgrp_77",
      sourceRanges: [pause(3, 4)],
      settings,
    });
    expect(result.groupId).toBe("trimgrp_1");
    expect(store.getState().silenceTrimGroups.map((g) => g.id)).toEqual(["trimgrp_1"]);
  });

  it("removes a group with all of its cuts in one change", () => {
    const store = storeWithMedia();
    const { groupId } = store.getState().applySilenceTrimGroup({ sourceRanges: [pause(3, 4)], settings });
    store.getState().addCutRange(5, 6);
    store.getState().removeSilenceTrimGroup(groupId);
    expect(store.getState().silenceTrimGroups).toEqual([]);
    expect(store.getState().cutRanges).toEqual([{ id: "cut_2", start: 5, end: 6 }]);
    store.getState().undo();
    expect(store.getState().silenceTrimGroups).toHaveLength(1);
    expect(store.getState().cutRanges).toHaveLength(2);
  });
});

import { describe, expect, it } from "vitest";
import { storeWithMedia } from "../test/editorFixture";

describe("document history", () => {
  it("records nothing for playback, selection, hover, mark points or progress", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    const s = store.getState();
    s.setCurrentTime(1.5);
    s.setIsPlaying(true);
    s.setSelectedWordIndices([1]);
    s.setHoveredWordIndex(2);
    s.setMarkInTime(0.5);
    s.setTranscribing(true);
    s.setExporting(true);
    store.getState().undo();
    expect(store.getState().cutRanges).toEqual([]);
  });

  it("undoes a cut, leaving the playback position and progress flags alone, and redoes it", () => {
    const store = storeWithMedia();
    store.getState().setTranscribing(true);
    store.getState().addCutRange(1, 2);
    const withCut = store.getState().cutRanges;
    store.getState().setTranscribing(false);
    store.getState().setCurrentTime(7);
    store.getState().undo();
    expect(store.getState()).toMatchObject({ cutRanges: [], currentTime: 7, isTranscribing: false });
    store.getState().setCurrentTime(8);
    store.getState().redo();
    expect(store.getState().cutRanges).toBe(withCut);
  });

  it("undoes deleteSelectedWords in one step, and a new edit empties the redo list", () => {
    const store = storeWithMedia();
    store.getState().setSelectedWordIndices([0, 1]);
    store.getState().deleteSelectedWords();
    store.getState().undo();
    expect(store.getState().cutRanges).toEqual([]);
    store.getState().addMuteRange(1, 2);
    store.getState().redo();
    expect(store.getState().cutRanges).toEqual([]);
    expect(store.getState().canRedo()).toBe(false);
  });

  it("brings back the first file's document after opening a second one", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    store.getState().loadVideo("/media/second.mp4");
    store.getState().undo();
    expect(store.getState()).toMatchObject({ videoPath: "/media/talk.mp4", words: expect.any(Array) });
    expect(store.getState().words).toHaveLength(3);
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it("keeps the selection over an undo unless the number of words changes", () => {
    const store = storeWithMedia();
    store.getState().setSelectedWordIndices([2]);
    store.getState().updateWordText(2, "see");
    store.getState().undo();
    expect(store.getState().selectedWordIndices).toEqual([2]);
    store.getState().replaceWordRange(0, 2, [{ word: "all", start: 0.5, end: 2.4, confidence: 1 }]);
    store.getState().setSelectedWordIndices([0]);
    store.getState().undo();
    expect(store.getState().words).toHaveLength(3);
    expect(store.getState().selectedWordIndices).toEqual([]);
  });

  it("keeps the latest 100 steps: undo works 100 times in a row and no more", () => {
    const store = storeWithMedia();
    for (let i = 0; i < 105; i++) store.getState().setGlobalGainDb(i % 24);
    let undone = 0;
    while (store.getState().canUndo()) {
      store.getState().undo();
      undone++;
    }
    expect(undone).toBe(100);
    expect(store.getState().globalGainDb).toBe(4 % 24);
  });
});

describe("grouped steps", () => {
  it("a recorded change makes one labelled step of several changes, and returns its result", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(0.5, 1);
    const result = store.getState().change({ history: "record", label: "Add zones" }, () => {
      store.getState().addMuteRange(1, 2);
      store.getState().addGainRange(2, 3, 6);
      store.getState().setGlobalGainDb(4);
      return "done";
    });
    expect(result).toBe("done");
    expect(store.getState().undoLabel()).toBe("Add zones");
    store.getState().undo();
    expect(store.getState()).toMatchObject({ muteRanges: [], gainRanges: [], globalGainDb: 0 });
    expect(store.getState().cutRanges).toHaveLength(1);
    expect(store.getState().undoLabel()).toBeNull();
    expect(store.getState().redoLabel()).toBe("Add zones");
    store.getState().redo();
    expect(store.getState().globalGainDb).toBe(4);
  });

  it("records nothing for a recorded change that changes nothing, and nested ones join the outer", () => {
    const store = storeWithMedia();
    store
      .getState()
      .change({ history: "record", label: "Nothing" }, () => store.getState().setCurrentTime(3));
    expect(store.getState().undoLabel()).toBeNull();
    store.getState().change({ history: "record", label: "Outer" }, () => {
      store.getState().addMuteRange(1, 2);
      store
        .getState()
        .change({ history: "record", label: "Inner" }, () => store.getState().addCutRange(2, 3));
      store.getState().addSpeedRange(3, 4, 2);
    });
    expect(store.getState().undoLabel()).toBe("Outer");
    store.getState().undo();
    expect(store.getState()).toMatchObject({ muteRanges: [], cutRanges: [], speedRanges: [] });
    expect(store.getState().words).toHaveLength(3);
  });

  it("keeps the changes made before a recorded change throws as one step, and records singly after it", () => {
    const store = storeWithMedia();
    expect(() =>
      store.getState().change({ history: "record", label: "Failing" }, () => {
        store.getState().addMuteRange(1, 2);
        throw new Error("broken");
      }),
    ).toThrow("broken");
    store.getState().addCutRange(2, 3);
    store.getState().undo();
    expect(store.getState().muteRanges).toHaveLength(1);
    store.getState().undo();
    expect(store.getState().muteRanges).toEqual([]);
  });

  it("a gesture makes one step of its updates across events, until it ends", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    const id = store.getState().cutRanges[0].id;
    const drag = store.getState().beginGesture("Move cut");
    for (const start of [1.1, 1.2, 1.3]) drag.update(() => store.getState().updateCutRange(id, start, 2));
    drag.end();
    drag.update(() => store.getState().updateCutRange(id, 1.5, 2));
    expect(store.getState().cutRanges[0].start).toBe(1.3);
    store.getState().addMuteRange(3, 4);
    store.getState().undo();
    expect(store.getState().undoLabel()).toBe("Move cut");
    store.getState().undo();
    expect(store.getState().cutRanges[0]).toMatchObject({ start: 1, end: 2 });
  });

  it("a cancelled gesture puts the document back and leaves no step", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    const before = store.getState().cutRanges;
    const drag = store.getState().beginGesture("Move cut");
    drag.update(() => store.getState().updateCutRange(before[0].id, 1.4, 2));
    drag.cancel();
    expect(store.getState().cutRanges).toBe(before);
    expect(store.getState().undoLabel()).toBeNull();
    store.getState().undo();
    expect(store.getState().cutRanges).toEqual([]);
    expect(store.getState().words).toHaveLength(3);
  });
});

describe("history intents", () => {
  it("folds a replacing change into the last step, so one undo takes back both", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    store.getState().change({ history: "replace" }, () => store.getState().addMuteRange(3, 4));
    store.getState().undo();
    expect(store.getState()).toMatchObject({ cutRanges: [], muteRanges: [] });
    store.getState().redo();
    expect(store.getState().cutRanges).toHaveLength(1);
    expect(store.getState().muteRanges).toHaveLength(1);
  });

  it("leaves an ignored change out of every step: undo of an earlier edit keeps it", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    store.getState().change({ history: "ignore" }, () => store.getState().setGlobalGainDb(6));
    expect(store.getState().undoLabel()).toBeNull();
    store.getState().undo();
    expect(store.getState()).toMatchObject({ cutRanges: [], globalGainDb: 6 });
    store.getState().redo();
    expect(store.getState()).toMatchObject({ globalGainDb: 6 });
    expect(store.getState().cutRanges).toHaveLength(1);
  });
});

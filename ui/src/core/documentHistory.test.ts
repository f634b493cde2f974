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

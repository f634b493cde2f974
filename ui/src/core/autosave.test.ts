import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { storeWithMedia } from "../test/editorFixture";
import { AUTOSAVE_INTERVAL_MS, startAutosave } from "./autosave";
import { documentFilesThrough } from "./documentFiles/inThread";
import { createEditorStore } from "./editorStore";
import { createMemorySettings } from "./store/settingsStore";

describe("the autosave", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const clock = { time: new Date("2024-05-01T10:00:00.000Z") };

  it("writes a compact snapshot with its members in order every minute while media is open and changed", async () => {
    const editor = storeWithMedia();
    editor.getState().setMarkInTime(1.5);
    const bridge = createFakeHostBridge();
    const stop = startAutosave({
      editor,
      files: documentFilesThrough(bridge),
      now: () => clock.time,
      reportError: vi.fn(),
    });

    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS - 1);
    expect(bridge.writeAutosave).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    const text = bridge.writeAutosave.mock.calls[0][0];
    expect(text).not.toContain("\n");
    const snapshot = JSON.parse(text);
    expect(Object.keys(snapshot)).toEqual([
      "savedAt",
      "videoPath",
      "words",
      "segments",
      "cutRanges",
      "muteRanges",
      "gainRanges",
      "speedRanges",
      "globalGainDb",
      "silenceTrimGroups",
      "transcriptionModel",
      "language",
      "markInTime",
      "markOutTime",
      "timelineMarkers",
    ]);
    expect(snapshot).toMatchObject({
      savedAt: clock.time.getTime(),
      transcriptionModel: null,
      markInTime: 1.5,
      markOutTime: null,
    });
    expect(snapshot.segments[0].globalStartIndex).toBe(0);

    // Nothing changed: nothing written. Any autosaved field changed, even a mark point: written.
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 2);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(1);
    editor.getState().setMarkOutTime(2);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(2);
    expect(JSON.parse(bridge.writeAutosave.mock.calls[1][0]).markOutTime).toBe(2);
    // A change outside the snapshot (the playhead) is not one.
    editor.getState().setCurrentTime(3);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(2);
    stop();
    editor.getState().setMarkOutTime(2.5);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 3);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(2);
  });

  it("never writes an empty document, but does write one holding only a mute zone", async () => {
    const editor = createEditorStore({ settings: createMemorySettings() });
    const bridge = createFakeHostBridge();
    const stop = startAutosave({ editor, files: documentFilesThrough(bridge), reportError: vi.fn() });
    editor.getState().loadVideo("/media/talk.mp4");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(bridge.writeAutosave).not.toHaveBeenCalled();

    editor.getState().setDuration(10);
    editor.getState().addMuteRange(1, 2);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(1);
    stop();
  });

  it("restarts its minute when other media is opened and stops when none is open", async () => {
    const editor = storeWithMedia();
    const bridge = createFakeHostBridge();
    const stop = startAutosave({ editor, files: documentFilesThrough(bridge), reportError: vi.fn() });
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS / 2);
    editor.getState().loadVideo("/media/other.mp4");
    editor.getState().setDuration(5);
    editor.getState().addCutRange(1, 2);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS / 2);
    expect(bridge.writeAutosave).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS / 2);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(1);

    editor.getState().reset();
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 2);
    expect(bridge.writeAutosave).toHaveBeenCalledTimes(1);
    stop();
  });

  it("reports a failed write without telling the user", async () => {
    const editor = storeWithMedia();
    const bridge = createFakeHostBridge();
    const failure = new Error("Failed to write autosave: disk full");
    bridge.writeAutosave.mockRejectedValueOnce(failure);
    const reportError = vi.fn();
    const stop = startAutosave({ editor, files: documentFilesThrough(bridge), reportError });
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(reportError).toHaveBeenCalledWith(failure);
    stop();
  });
});

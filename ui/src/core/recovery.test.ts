import { describe, expect, it, vi } from "vitest";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { storeWithMedia } from "../test/editorFixture";
import { makeWords } from "../test/words";
import { documentFilesThrough } from "./documentFiles/inThread";
import { createEditorStore } from "./editorStore";
import { readRecoveryOffer, recoverSnapshot, recoveryPromptText } from "./recovery";
import { createMemorySettings } from "./store/settingsStore";

const NOW = new Date("2024-05-01T10:00:00.000Z");
const secondsAgo = (seconds: number) => NOW.getTime() - seconds * 1000;

/** The offer made from an autosave holding `text` (null: there is none). */
function offerOf(text: string | null) {
  const bridge = createFakeHostBridge();
  bridge.autosave = text;
  return readRecoveryOffer(documentFilesThrough(bridge), NOW);
}

describe("the recovery offer", () => {
  it.each([
    [90, "Quillora recovered a project from 2 minutes ago."],
    [60, "Quillora recovered a project from 1 minute ago."],
    [20, "Quillora recovered a project from 0 minutes ago."],
    [3600, "Quillora recovered a project from 60 minutes ago."],
  ])("announces a snapshot saved %i s ago as: %s", async (seconds, text) => {
    const offer = await offerOf(JSON.stringify({ savedAt: secondsAgo(seconds) }));
    expect(recoveryPromptText(offer!.ageMinutes)).toBe(text);
  });

  it("names the recording it would restore, and the project the autosave wrote it for", async () => {
    expect(recoveryPromptText(3, { videoPath: "/media/Interview take 2.mp4" })).toBe(
      "Quillora recovered your work on “Interview take 2.mp4” from 3 minutes ago.",
    );
    const bridge = createFakeHostBridge();
    const files = documentFilesThrough(bridge);
    const editor = storeWithMedia({ words: makeWords(["kept", 0, 1], ["cut", 1, 2]), duration: 5 });
    editor.getState().addCutRange(1, 2);
    editor.getState().setProjectFilePath("/projects/Interview.qprj");
    await files.writeAutosave(editor.getState(), new Date(secondsAgo(180)));
    const offer = await readRecoveryOffer(files, NOW);
    expect(recoveryPromptText(offer!.ageMinutes, offer!.snapshot)).toBe(
      "Quillora recovered the project “Interview” (talk.mp4) from 3 minutes ago.",
    );
    // The name is for the prompt only: recovering reads the document as always.
    const recovered = createEditorStore({ settings: createMemorySettings() });
    const messages: string[] = [];
    await recoverSnapshot(
      { editor: recovered, bridge, files, showMessage: (text) => messages.push(text) },
      offer!,
    );
    expect(messages).toEqual([]);
    expect(recovered.getState()).toMatchObject({ videoPath: "/media/talk.mp4", projectFilePath: null });
    expect(recovered.getState().cutRanges).toHaveLength(1);
  });

  it("calls a snapshot without a save time 0 minutes old", async () => {
    expect((await offerOf(JSON.stringify({ videoPath: "/a.mp4" })))?.ageMinutes).toBe(0);
  });

  it.each([[null], [""], ["{ broken"], ["[1, 2]"], ["42"]])("offers nothing for %j", async (text) => {
    expect(await offerOf(text)).toBeNull();
  });
});

describe("recovering a snapshot", () => {
  const snapshot = {
    savedAt: secondsAgo(120),
    videoPath: "/media/talk.mp4",
    words: [{ word: "Hi", start: 0.5, end: 0.9, confidence: 0.9 }],
    segments: [
      {
        id: 0,
        start: 0.5,
        end: 0.9,
        text: "Hi",
        words: [{ word: "Hi", start: 0.5, end: 0.9 }],
        globalStartIndex: 7,
      },
    ],
    cutRanges: [
      { id: "cut_1", start: 1, end: 2 },
      { id: "cut_2", start: 3, end: 3.001 },
    ],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    silenceTrimGroups: [],
    transcriptionModel: "small",
    language: "en",
    markInTime: 4,
    markOutTime: null,
    timelineMarkers: [],
  };

  it("loads the document, restores the mark-in point and deletes the autosave", async () => {
    const editor = createEditorStore({ settings: createMemorySettings() });
    const bridge = createFakeHostBridge();
    bridge.autosave = JSON.stringify(snapshot);
    const files = documentFilesThrough(bridge);
    const messages: string[] = [];
    const offer = (await readRecoveryOffer(files, NOW))!;
    await recoverSnapshot({ editor, bridge, files, showMessage: (text) => messages.push(text) }, offer);

    const state = editor.getState();
    expect(state.videoPath).toBe("/media/talk.mp4");
    expect(state.segments[0].globalStartIndex).toBe(0);
    expect(state.cutRanges.map((cut) => cut.id)).toEqual(["cut_1"]);
    expect(state.markInTime).toBe(4);
    expect(state.markOutTime).toBeNull();
    expect(state.projectFilePath).toBeNull();
    expect(messages).toEqual(["1 invalid zones were removed from the loaded project."]);
    expect(bridge.deleteAutosave).toHaveBeenCalledTimes(1);
  });

  it("keeps an autosave it cannot load, and says so", async () => {
    const editor = createEditorStore({ settings: createMemorySettings() });
    const bridge = createFakeHostBridge();
    const messages: string[] = [];
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await recoverSnapshot(
      { editor, bridge, files: documentFilesThrough(bridge), showMessage: (text) => messages.push(text) },
      { snapshot: { savedAt: 1 }, ageMinutes: 0 },
    );
    expect(messages[0]).toMatch(/^Failed to recover project: /);
    expect(bridge.deleteAutosave).not.toHaveBeenCalled();
    expect(editor.getState().videoPath).toBeNull();
    consoleError.mockRestore();
  });
});

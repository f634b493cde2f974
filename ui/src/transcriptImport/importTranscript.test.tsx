import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createShellFixture, openTranscribedMedia, renderShell } from "../shell/testing/shellFixture";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { transcriptFilters } from "./importTranscript";

afterEach(cleanup);
giveElementsClientHeight(600);

const SRT =
  "1\n00:00:01,000 --> 00:00:02,000\nHello <i>there</i>\n\n2\n00:00:03,000 --> 00:00:04,000\nworld\n";
const wordsOf = (fixture: ReturnType<typeof createShellFixture>) =>
  fixture.services.editor.getState().words.map((word) => word.word);

/** Media with the words "old words". */
function fixtureWithWords() {
  const fixture = createShellFixture();
  openTranscribedMedia(fixture.services, makeWords(["old", 0, 1], ["words", 1, 2]));
  return fixture;
}

/** Runs the action for the file (null: a file that does not exist), past the guard. */
async function runImport(fixture: ReturnType<typeof createShellFixture>, path: string, text: string | null) {
  if (text !== null) fixture.bridge.files.set(path, text);
  fixture.bridge.dialogAnswers.push(path);
  fixture.services.actions.run("import-transcript");
  if (fixture.services.session.state.getState().guardOpen) fixture.services.session.guardDontSave();
}

describe("Import Transcript", () => {
  it("is a File menu item that asks for a transcript file and replaces the words as one undo step", async () => {
    const fixture = renderShell(fixtureWithWords());
    const { services, bridge } = fixture;
    services.editor.getState().addCutRange(0.2, 0.8);
    bridge.files.set("/subs/talk.srt", SRT);
    bridge.dialogAnswers.push("/subs/talk.srt");

    fireEvent.click(screen.getByRole("button", { name: "File" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Import Transcript…" }));
    if (services.session.state.getState().guardOpen)
      fireEvent.click(screen.getByRole("button", { name: "Don't Save" }));

    await waitFor(() => expect(wordsOf(fixture)).toEqual(["Hello", "there", "world"]));
    expect(bridge.openFile).toHaveBeenCalledWith({ filters: transcriptFilters });
    const state = services.editor.getState();
    expect(state.segments.map((segment) => segment.text)).toEqual(["Hello there", "world"]);
    expect(state.words[1]).toMatchObject({ start: 1.5, end: 2, confidence: 1 });
    expect(state.cutRanges).toHaveLength(1);
    expect(state.undoLabel()).toBe("Import Transcript");
    act(() => state.undo());
    expect(wordsOf(fixture)).toEqual(["old", "words"]);
    expect(services.editor.getState().cutRanges).toHaveLength(1);
  });

  it("asks about unsaved changes first, and a cancel leaves everything as it was", async () => {
    const fixture = createShellFixture();
    openTranscribedMedia(fixture.services, makeWords(["old", 0, 1]));
    fixture.bridge.dialogAnswers.push("/subs/talk.srt");
    fixture.services.actions.run("import-transcript");
    expect(fixture.services.session.state.getState().guardOpen).toBe(true);
    fixture.services.session.guardCancel();
    await Promise.resolve();
    expect(fixture.bridge.openFile).not.toHaveBeenCalled();
    expect(wordsOf(fixture)).toEqual(["old"]);
  });

  it.each([
    [
      "a bad timestamp",
      "/subs/bad.srt",
      "1\n00:00:1x,000 --> 00:00:02,000\nHi\n",
      'Failed to import transcript: line 2: "00:00:1x,000" is not a valid timestamp',
    ],
    [
      "a file that cannot be read",
      "/subs/missing.srt",
      null,
      "Failed to import transcript: Failed to read /subs/missing.srt: No such file",
    ],
  ])("tells %s and keeps the document", async (_name, path, text, message) => {
    const fixture = fixtureWithWords();
    vi.spyOn(console, "error").mockImplementation(() => {});
    await runImport(fixture, path, text);
    await waitFor(() => expect(fixture.services.shell.getState().messages).toEqual([message]));
    expect(wordsOf(fixture)).toEqual(["old", "words"]);
  });

  it("times a plain text by the speech engine's recognition of the open media", async () => {
    const fixture = fixtureWithWords();
    await runImport(fixture, "/notes/script.txt", "Hello, brave world.");
    await waitFor(() => expect(fixture.bridge.transcriptions).toHaveLength(1));
    expect(fixture.bridge.transcriptions[0]).toMatchObject({ path: "/media/talk.mp4", model: "base" });
    expect(fixture.services.editor.getState().isTranscribing).toBe(true);
    const heard = makeWords(["hello", 1, 2], ["word", 2, 3], ["world", 3, 4]);
    await act(async () =>
      fixture.bridge.transcriptions[0].result.resolve({ words: heard, segments: [], language: "en" }),
    );
    const state = fixture.services.editor.getState();
    expect(state.words.map(({ word, start, end }) => [word, start, end])).toEqual([
      ["Hello,", 1, 2],
      ["brave", 2, 3],
      ["world.", 3, 4],
    ]);
    expect(state).toMatchObject({ isTranscribing: false, language: "en" });
    expect(state.undoLabel()).toBe("Import Transcript");
  });

  it("says clearly when the speech engine fails on a plain text", async () => {
    const fixture = fixtureWithWords();
    vi.spyOn(console, "error").mockImplementation(() => {});
    await runImport(fixture, "/notes/script.txt", "Hello world");
    await waitFor(() => expect(fixture.bridge.transcriptions).toHaveLength(1));
    await act(async () =>
      fixture.bridge.transcriptions[0].result.reject(new Error("Transcription script exited with status 1")),
    );
    expect(fixture.services.shell.getState().messages).toEqual([
      "Failed to import transcript: the speech engine could not transcribe the recording to align the text to: Transcription script exited with status 1",
    ]);
    expect(wordsOf(fixture)).toEqual(["old", "words"]);
    expect(fixture.services.editor.getState().isTranscribing).toBe(false);
  });

  it("is offered only with media open and no transcription running", async () => {
    const fixture = createShellFixture();
    const { actions } = fixture.services;
    expect(actions.isEnabled("import-transcript")).toBe(false);
    openTranscribedMedia(fixture.services, makeWords(["old", 0, 1]));
    expect(actions.isEnabled("import-transcript")).toBe(true);
    fixture.services.flows.confirmReprocess();
    await waitFor(() => expect(fixture.bridge.transcriptions).toHaveLength(1));
    expect(actions.isEnabled("import-transcript")).toBe(false);
  });
});

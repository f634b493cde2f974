// The transcript editor and the keyboard shortcuts as the shell mounts them: word boxes
// for the document's words, pointer selection turned into a cut by Delete, undo and redo,
// the reference sheet, and the shortcuts leaving with the shell.

import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { openTranscribedMedia, renderShell } from "./testing/shellFixture";

giveElementsClientHeight(600);
afterEach(cleanup);

/** Words w0..w7: word i runs from i + 1 to i + 1.5 s. */
const WORDS = makeWords(
  ...Array.from({ length: 8 }, (_, i): [string, number, number] => [`w${i}`, i + 1, i + 1.5]),
);

function setup() {
  const shell = renderShell();
  act(() => openTranscribedMedia(shell.services, WORDS, 30));
  const word = (index: number) => document.getElementById(`word-${index}`)!;
  const key = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(window, { key, ...init });
  return { ...shell, word, key, editor: () => shell.services.editor.getState() };
}

describe("the transcript in the shell", () => {
  it("shows a box for each word of the document", () => {
    const { word } = setup();
    expect(document.querySelectorAll("[data-word-index]")).toHaveLength(WORDS.length);
    expect(word(7)).toHaveTextContent("w7");
  });

  it("cuts the words selected with the pointer on Delete, tints them, and undoes and redoes the cut", () => {
    const { word, key, editor } = setup();
    fireEvent.mouseDown(word(2));
    fireEvent.mouseUp(word(2));
    fireEvent.click(word(2));
    fireEvent.mouseDown(word(4), { shiftKey: true });
    fireEvent.mouseUp(word(4));
    fireEvent.click(word(4));
    expect(editor().selectedWordIndices).toEqual([2, 3, 4]);

    key("Delete");
    expect(editor().cutRanges).toMatchObject([{ start: 3, end: 5.5 }]);
    expect(editor().selectedWordIndices).toEqual([]);
    for (const index of [2, 3, 4]) expect(word(index)).toHaveClass("word--zone-cut");
    expect(word(5)).not.toHaveClass("word--zone-cut");

    key("z", { ctrlKey: true });
    expect(editor().cutRanges).toEqual([]);
    expect(word(3)).not.toHaveClass("word--zone-cut");
    key("Z", { ctrlKey: true, shiftKey: true });
    expect(editor().cutRanges).toMatchObject([{ start: 3, end: 5.5 }]);
  });

  it("takes back a word's Restore with one Ctrl+Z, whatever zones it removed", () => {
    const { word, key, editor } = setup();
    act(() => {
      editor().addCutRange(2, 4);
      editor().addMuteRange(1, 5);
      editor().addGainRange(2.5, 3.6, 6);
    });
    const zones = () =>
      [editor().cutRanges, editor().muteRanges, editor().gainRanges].map((list) => list.length);
    fireEvent.mouseEnter(word(2));
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(zones()).toEqual([0, 0, 0]);
    key("z", { ctrlKey: true });
    expect(zones()).toEqual([1, 1, 1]);
  });

  it("takes back a finished transcription, words and model, with one Ctrl+Z", async () => {
    const { key, editor, services, bridge } = setup();
    act(() => services.shell.getState().setChosenModel("small"));
    act(() => void services.transcription.run("/media/talk.mp4", "small"));
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    const words = makeWords(["new", 0, 0.5]);
    await act(async () =>
      bridge.transcriptions[0].result.resolve({
        words,
        segments: [{ id: 0, start: 0, end: 0.5, text: "new", words }],
        language: "en",
      }),
    );
    expect(editor()).toMatchObject({ words, transcriptionModel: "small" });
    key("z", { ctrlKey: true });
    expect(editor().words).toEqual(WORDS);
    expect(editor().transcriptionModel).toBeNull();
  });

  it("runs the file shortcuts through the shell: Ctrl+E toggles Export, Ctrl+S saves", async () => {
    const { key, services, bridge } = setup();
    key("e", { ctrlKey: true });
    expect(services.shell.getState().activePanel).toBe("export");
    key("e", { ctrlKey: true });
    expect(services.shell.getState().activePanel).toBeNull();

    bridge.dialogAnswers.push("/projects/talk");
    key("s", { ctrlKey: true });
    await waitFor(() => expect(bridge.files.has("/projects/talk.qprj")).toBe(true));
  });

  it("opens the shortcut reference sheet with ? and closes it with Escape", () => {
    const { key } = setup();
    key("?", { shiftKey: true });
    expect(screen.getByRole("dialog", { name: "Keyboard Shortcuts" })).toHaveTextContent(
      "Active preset: Standard Preset",
    );
    key("Escape");
    expect(screen.queryByRole("dialog", { name: "Keyboard Shortcuts" })).not.toBeInTheDocument();
  });

  it("stops hearing shortcuts once the shell is gone", () => {
    const { key, editor, unmount } = setup();
    act(() => editor().setSelectedWordIndices([1]));
    unmount();
    key("Delete");
    expect(editor().cutRanges).toEqual([]);
  });

  it("keeps Delete and Space from acting behind the unsaved-changes dialog", () => {
    const { services, key, editor } = setup();
    act(() => editor().setSelectedWordIndices([2, 3]));
    act(() => services.flows.openFile());
    expect(screen.getByRole("dialog", { name: "Save changes first?" })).toBeInTheDocument();
    const focused = document.activeElement!;
    expect(focused).toHaveTextContent("Save");
    expect(fireEvent.keyDown(focused, { key: "Delete" })).toBe(true);
    expect(fireEvent.keyDown(focused, { key: " " })).toBe(true);
    key("Delete");
    expect(editor().cutRanges).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    key("Delete");
    expect(editor().cutRanges).toHaveLength(1);
  });
});

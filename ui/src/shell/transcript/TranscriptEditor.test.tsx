import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Word } from "../../core/documentTypes";
import type { EditorStore } from "../../core/editorStore";
import { storeWithMedia } from "../../test/editorFixture";
import { giveElementsClientHeight } from "../../test/layout";
import { makeWords } from "../../test/words";
import { createShellFixture, renderWithServices } from "../testing/shellFixture";
import { TranscriptEditor } from "./TranscriptEditor";
import { CONFIDENCE_THRESHOLD_KEY } from "./rules/wordTooltip";
import type { ZoneModes } from "../shellStore";

/** Twelve words, one second apart: word i runs from i to i + 0.5. */
const WORDS = makeWords(
  ...Array.from({ length: 12 }, (_, i): [string, number, number] => [`w${i}`, i, i + 0.5]),
);
const NO_MODES: ZoneModes = { cut: false, mute: false, gain: false, speed: false };

giveElementsClientHeight(600);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

interface Setup {
  words?: Word[];
  zoneModes?: ZoneModes;
  threshold?: string;
  fetch?: typeof fetch;
  store?: EditorStore;
}

function setup(options: Setup = {}) {
  const store = options.store ?? storeWithMedia({ words: options.words ?? WORDS, duration: 20 });
  const media = { currentTime: 0 };
  const { services } = createShellFixture({
    editor: store,
    settings: options.threshold === undefined ? {} : { [CONFIDENCE_THRESHOLD_KEY]: options.threshold },
    fetch: options.fetch,
  });
  services.player.attach(media as HTMLVideoElement);
  const shell = services.shell.getState();
  shell.setNewGainFromField("3");
  shell.setNewSpeedFromField("1.25");
  const mode = (Object.keys(options.zoneModes ?? NO_MODES) as Array<keyof ZoneModes>).find(
    (kind) => options.zoneModes?.[kind],
  );
  if (mode) shell.toggleZoneMode(mode);
  const view = renderWithServices(services, <TranscriptEditor />);
  /** The message boxes the editor asked the shell to show. */
  const messages = () => services.shell.getState().messages;
  const word = (index: number) => document.getElementById(`word-${index}`)!;
  const selection = () => [...store.getState().selectedWordIndices].sort((a, b) => a - b);
  /** A full press on a word: press, release and click, as a pointer makes them. */
  const clickWord = (index: number, init: MouseEventInit = {}) => {
    fireEvent.mouseDown(word(index), init);
    fireEvent.mouseUp(word(index), init);
    fireEvent.click(word(index), init);
  };
  return { store, media, messages, view, word, selection, clickWord, services };
}

describe("words", () => {
  it("carry their id, index, tooltip and text with a trailing space", () => {
    const { word } = setup();
    expect(word(3)).toHaveAttribute("data-word-index", "3");
    expect(word(3)).toHaveTextContent(/^w3 $/, { normalizeWhitespace: false });
    expect(word(3)).toHaveAttribute(
      "title",
      "3.00s — confidence: 90% — Ctrl+click to seek, double-click to edit",
    );
  });

  it("show the speaker label above each paragraph", () => {
    const store = storeWithMedia({ words: WORDS, duration: 20 });
    store.getState().setTranscription({
      words: WORDS,
      segments: [
        { id: 0, start: 0, end: 5.5, text: "", words: WORDS.slice(0, 6), speaker: "SPEAKER_00" },
        { id: 1, start: 6, end: 11.5, text: "", words: WORDS.slice(6), speaker: "SPEAKER_01" },
      ],
      language: "en",
    });
    setup({ store });
    expect(screen.getByText("SPEAKER_00")).toBeInTheDocument();
    expect(screen.getByText("SPEAKER_01")).toBeInTheDocument();
    expect(document.getElementById("word-6")?.closest(".transcript-segment")).toHaveTextContent("SPEAKER_01");
  });

  it("underline low confidence only with a stored threshold and outside zones", () => {
    const words = [
      { word: "sure", start: 0, end: 0.5, confidence: 0.55 },
      { word: "none", start: 1, end: 1.5, confidence: 0 },
      { word: "cut", start: 2, end: 2.5, confidence: 0.3 },
    ];
    const unset = setup({ words });
    expect(unset.word(0)).not.toHaveClass("word--low-confidence");
    cleanup();

    const { word, store } = setup({ words, threshold: "0.6" });
    act(() => store.getState().addCutRange(2, 2.5));
    expect(word(0)).toHaveClass("word--low-confidence");
    expect(word(0).title).toContain("confidence: 55% ⚠️ Low confidence —");
    expect(word(1)).not.toHaveClass("word--low-confidence");
    expect(word(1).title).toContain("confidence: N/A —");
    expect(word(2)).not.toHaveClass("word--low-confidence");
  });
});

describe("selecting words", () => {
  it("Shift+press extends from the lowest selected word", () => {
    const { clickWord, selection } = setup();
    clickWord(10);
    expect(selection()).toEqual([10]);
    clickWord(3, { shiftKey: true });
    expect(selection()).toEqual([3, 4, 5, 6, 7, 8, 9, 10]);
    clickWord(6, { shiftKey: true });
    expect(selection()).toEqual([3, 4, 5, 6]);
  });

  it("dragging over words selects them, and the click ending the drag keeps them", () => {
    const { word, selection } = setup();
    fireEvent.mouseDown(word(5));
    for (const index of [6, 7, 8]) fireEvent.mouseEnter(word(index));
    fireEvent.mouseUp(word(8));
    fireEvent.click(word(8));
    expect(selection()).toEqual([5, 6, 7, 8]);
    // After release, moving over words no longer selects.
    fireEvent.mouseEnter(word(10));
    expect(selection()).toEqual([5, 6, 7, 8]);
  });

  it("a release outside the transcript ends the drag too", () => {
    const { word, selection } = setup();
    fireEvent.mouseDown(word(2));
    fireEvent.mouseEnter(word(3));
    fireEvent.mouseUp(document.body);
    fireEvent.mouseEnter(word(6));
    expect(selection()).toEqual([2, 3]);
  });

  it("a click on the space between paragraphs clears the selection", () => {
    const { clickWord, selection } = setup();
    clickWord(4);
    fireEvent.click(screen.getByTestId("transcript-list"));
    expect(selection()).toEqual([]);
  });

  it("Ctrl+press moves playback to the word's start and leaves the selection", () => {
    const { clickWord, selection, media } = setup();
    clickWord(1);
    clickWord(7, { ctrlKey: true });
    expect(media.currentTime).toBe(7);
    expect(selection()).toEqual([1]);
  });

  it("tracks the word under the pointer", () => {
    const { word, store } = setup();
    fireEvent.mouseEnter(word(2));
    expect(store.getState().hoveredWordIndex).toBe(2);
    expect(word(2)).toHaveClass("word--hovered");
    fireEvent.mouseLeave(word(2));
    expect(store.getState().hoveredWordIndex).toBeNull();
  });
});

describe("zone drags", () => {
  it("dragging back from word 9 to word 4 in mute mode adds one mute zone", () => {
    const { word, store, selection } = setup({ zoneModes: { ...NO_MODES, mute: true } });
    fireEvent.mouseDown(word(9));
    fireEvent.mouseEnter(word(6));
    fireEvent.mouseEnter(word(4));
    expect(word(5)).toHaveClass("word--drag-mute");
    fireEvent.mouseUp(word(4));
    expect(store.getState().muteRanges).toMatchObject([{ start: 4, end: 9.5 }]);
    expect(selection()).toEqual([]);
    expect(word(5)).toHaveClass("word--zone-mute");
  });

  it.each([
    ["gain", { gainRanges: [{ start: 2, end: 3.5, gainDb: 3 }] }],
    ["speed", { speedRanges: [{ start: 2, end: 3.5, speed: 1.25 }] }],
  ] as const)("uses the shell's value for new %s zones", (kind, expected) => {
    const { word, store } = setup({ zoneModes: { ...NO_MODES, [kind]: true } });
    fireEvent.mouseDown(word(2));
    fireEvent.mouseEnter(word(3));
    fireEvent.mouseUp(word(3));
    expect(store.getState()).toMatchObject(expected);
  });

  it("adds nothing and warns when the words changed under the drag", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { word, store } = setup({ zoneModes: { ...NO_MODES, cut: true } });
    fireEvent.mouseDown(word(10));
    fireEvent.mouseEnter(word(11));
    act(() => store.getState().replaceWordRange(2, 11, []));
    fireEvent.mouseUp(screen.getByTestId("transcript-list"));
    expect(store.getState().cutRanges).toEqual([]);
    expect(warn).toHaveBeenCalledWith(
      expect.stringContaining("handleMouseUp: zoneDragRange.start out of bounds"),
    );
  });
});

describe("selection actions", () => {
  it("add zones over the selected span and empty the selection", () => {
    const { clickWord, store, selection } = setup();
    for (const name of ["Cut", "Mute", "Gain (+3.0 dB)", "Speed 1.25x"]) {
      clickWord(2);
      clickWord(4, { shiftKey: true });
      fireEvent.click(screen.getByRole("button", { name }));
      expect(selection()).toEqual([]);
    }
    const { cutRanges, muteRanges, gainRanges, speedRanges } = store.getState();
    for (const zones of [cutRanges, muteRanges, gainRanges, speedRanges]) {
      expect(zones).toMatchObject([{ start: 2, end: 4.5 }]);
    }
  });

  it("are shown only while words are selected", () => {
    const { clickWord } = setup();
    expect(screen.queryByRole("toolbar", { name: "Selected words" })).not.toBeInTheDocument();
    clickWord(1);
    expect(screen.getByRole("toolbar", { name: "Selected words" })).toBeInTheDocument();
  });
});

describe("restore", () => {
  it("a word in a cut and a mute zone shows the cut tint, and Restore removes both", () => {
    const { word, store } = setup();
    act(() => {
      store.getState().addMuteRange(4, 6);
      store.getState().addCutRange(5, 7);
      store.getState().addGainRange(0, 1, 3);
    });
    expect(word(5)).toHaveClass("word--zone-cut");
    fireEvent.mouseEnter(word(5));
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(store.getState().cutRanges).toEqual([]);
    expect(store.getState().muteRanges).toEqual([]);
    expect(store.getState().gainRanges).toHaveLength(1);
  });

  it("is offered only over words in a zone, and its press leaves the selection", () => {
    const { word, store, clickWord, selection } = setup();
    act(() => store.getState().addCutRange(3, 3.5));
    clickWord(8);
    fireEvent.mouseEnter(word(2));
    expect(screen.queryByRole("button", { name: "Restore" })).not.toBeInTheDocument();
    fireEvent.mouseEnter(word(3));
    const restore = screen.getByRole("button", { name: "Restore" });
    fireEvent.mouseDown(restore);
    fireEvent.click(restore);
    expect(selection()).toEqual([8]);
  });

  it("sits below a word on the first line in view, inside the list at its right edge, and still restores", () => {
    const { word, store } = setup();
    act(() => store.getState().addCutRange(3, 3.5));
    // The list shows 0..500 px across from 100 px down; word 3 ends at its right edge on the top line.
    const list = screen.getByTestId("transcript-list");
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this === list) return new DOMRect(0, 100, 500, 600);
      if (this === word(3)) return new DOMRect(470, 104, 30, 26);
      return new DOMRect();
    });
    vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(500);
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(60);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(22);

    fireEvent.mouseEnter(word(3));
    const restore = screen.getByRole("button", { name: "Restore" });
    expect(restore.style.top).toBe("26px");
    expect(restore.style.left).toBe(`${500 - 4 - 60 - 470}px`);
    fireEvent.click(restore);
    expect(store.getState().cutRanges).toEqual([]);
  });
});

describe("inline editing", () => {
  const editor = () => screen.getByRole("textbox", { name: "Edit word" }) as HTMLInputElement;

  it("double-click edits the word; Enter commits the trimmed text", () => {
    const { word, store } = setup();
    fireEvent.doubleClick(word(3));
    expect(editor()).toHaveValue("w3");
    expect(editor()).toHaveFocus();
    expect(editor().style.width).toBe("48px");
    fireEvent.change(editor(), { target: { value: "  three " } });
    fireEvent.keyDown(editor(), { key: "Enter" });
    expect(store.getState().words[3].word).toBe("three");
    expect(store.getState().segments[0].text).toContain("w2 three w4");
    expect(screen.queryByRole("textbox", { name: "Edit word" })).not.toBeInTheDocument();
  });

  it.each([
    ["the same text", "w3", (input: HTMLElement) => fireEvent.keyDown(input, { key: "Enter" })],
    ["blanks only", "   ", (input: HTMLElement) => fireEvent.blur(input)],
    ["Escape", "changed", (input: HTMLElement) => fireEvent.keyDown(input, { key: "Escape" })],
  ])("changes nothing for %s", (_case, text, finish) => {
    const { word, store } = setup();
    const before = store.getState().words;
    fireEvent.doubleClick(word(3));
    fireEvent.change(editor(), { target: { value: text } });
    finish(editor());
    expect(store.getState().words).toBe(before);
    expect(screen.queryByRole("textbox", { name: "Edit word" })).not.toBeInTheDocument();
  });

  it("leaving the field commits", () => {
    const { word, store } = setup();
    fireEvent.doubleClick(word(0));
    fireEvent.change(editor(), { target: { value: "zero" } });
    fireEvent.blur(editor());
    expect(store.getState().words[0].word).toBe("zero");
  });

  it("does not start while a zone mode is on", () => {
    const { word } = setup({ zoneModes: { ...NO_MODES, cut: true } });
    fireEvent.doubleClick(word(3));
    expect(screen.queryByRole("textbox", { name: "Edit word" })).not.toBeInTheDocument();
  });
});

describe("find", () => {
  const words = makeWords(["the", 0, 1], ["There", 1, 2], ["was", 2, 3], ["The,", 3, 4], ["they", 4, 5]);
  const field = () => screen.getByPlaceholderText("Search transcript");
  const counter = () => field().parentElement!.querySelector(".transcript-find__counter")!;
  const wholeWords = () => screen.getByRole("button", { name: "Whole words" });

  it("matches whole words unless asked, moves with wrap-around, and highlights nothing once closed", () => {
    const { word } = setup({ words });
    fireEvent.click(screen.getByRole("button", { name: /Find/ }));
    fireEvent.change(field(), { target: { value: "the" } });
    expect(wholeWords()).toHaveAttribute("aria-pressed", "true");
    expect(counter()).toHaveTextContent("1/2");
    expect(word(3)).toHaveClass("word--match");
    expect(word(4)).not.toHaveClass("word--match");

    fireEvent.click(wholeWords());
    expect(counter()).toHaveTextContent("1/4");
    expect(word(0)).toHaveClass("word--current-match");
    expect(word(1)).toHaveClass("word--match");
    expect(word(2)).toHaveClass("word");
    fireEvent.keyDown(field(), { key: "Enter" });
    fireEvent.keyDown(field(), { key: "Enter" });
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(counter()).toHaveTextContent("4/4");
    expect(word(4)).toHaveClass("word--current-match");
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(counter()).toHaveTextContent("1/4");
    fireEvent.keyDown(field(), { key: "Enter", shiftKey: true });
    expect(counter()).toHaveTextContent("4/4");
    fireEvent.click(screen.getByRole("button", { name: "Previous match (Shift+Enter)" }));
    expect(counter()).toHaveTextContent("3/4");

    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByPlaceholderText("Search transcript")).not.toBeInTheDocument();
    for (const index of [0, 1, 3, 4]) {
      expect(word(index)).not.toHaveClass("word--match");
      expect(word(index)).not.toHaveClass("word--current-match");
    }
  });

  it("Ctrl+F opens the bar wherever the focus is, and keeps the query", () => {
    setup({ words });
    const other = document.body.appendChild(document.createElement("input"));
    other.focus();
    const event = new KeyboardEvent("keydown", { key: "f", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void other.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    fireEvent.change(field(), { target: { value: "zzz" } });
    expect(counter()).toHaveTextContent("0/0");
    fireEvent.click(screen.getByRole("button", { name: "Close search (Esc)" }));
    fireEvent.keyDown(window, { key: "F", metaKey: true });
    expect(field()).toHaveValue("zzz");
    other.remove();
  });

  it("a press on a word leaves the field, and Enter outside fields moves to the next match", () => {
    const { clickWord } = setup({ words });
    fireEvent.click(screen.getByRole("button", { name: /Find/ }));
    fireEvent.change(field(), { target: { value: "the" } });
    field().focus();
    clickWord(2);
    expect(field()).not.toHaveFocus();
    fireEvent.keyDown(document.body, { key: "Enter" });
    expect(counter()).toHaveTextContent("2/2");
  });
});

describe("playing word", () => {
  it("follows the media position, polled every 250 ms", () => {
    vi.useFakeTimers();
    const { word, media } = setup();
    media.currentTime = 2.2;
    act(() => void vi.advanceTimersByTime(250));
    expect(word(2)).toHaveClass("word--playing");
    media.currentTime = 5.7; // in the pause before word 6
    act(() => void vi.advanceTimersByTime(250));
    expect(word(2)).not.toHaveClass("word--playing");
    expect(word(6)).toHaveClass("word--playing");
  });
});

describe("re-transcription", () => {
  const reply = (body: unknown, init: ResponseInit = { status: 200 }) =>
    vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => new Response(JSON.stringify(body), init));

  it("replaces the selected words and leaves one paragraph without speaker labels", async () => {
    const fetchImpl = reply({ words: [{ word: "new", start: 3, end: 4.5, confidence: 0.8 }] });
    const { clickWord, store } = setup({ fetch: fetchImpl });
    clickWord(3);
    clickWord(4, { shiftKey: true });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Re-transcribe" })));
    expect(JSON.parse(fetchImpl.mock.calls[0][1]!.body as string)).toEqual({
      file_path: "/media/talk.mp4",
      start: 3,
      end: 4.5,
      language: "en",
    });
    const { words, segments, selectedWordIndices } = store.getState();
    expect(words.map((w) => w.word).slice(2, 5)).toEqual(["w2", "new", "w5"]);
    expect(segments).toHaveLength(1);
    expect(segments[0].words).toHaveLength(11);
    expect(selectedWordIndices).toEqual([]);
  });

  it("says what it replaced and takes it back in one undo step, until the next change", async () => {
    const fetchImpl = reply({ words: [{ word: "new", start: 3, end: 4.5, confidence: 0.8 }] });
    const { clickWord, store, services } = setup({ fetch: fetchImpl });
    const notice = () => services.shell.getState().notice;
    const retranscribe = async () => {
      clickWord(3);
      clickWord(4, { shiftKey: true });
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Re-transcribe" })));
    };
    await retranscribe();
    expect(notice()?.text).toBe("Replaced “w3 w4” with “new”");
    act(() => notice()!.undo!());
    expect(
      store
        .getState()
        .words.map((w) => w.word)
        .slice(2, 6),
    ).toEqual(["w2", "w3", "w4", "w5"]);

    await retranscribe();
    expect(notice()).not.toBeNull();
    act(() => store.getState().addCutRange(0, 1));
    expect(notice()).toBeNull();
  });

  it("shows the service's error, logs it and leaves the transcript unchanged", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const fetchImpl = reply({ detail: "Model not loaded" }, { status: 500, statusText: "Server Error" });
    const { clickWord, store, messages } = setup({ fetch: fetchImpl });
    const before = store.getState().words;
    clickWord(1);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Re-transcribe" })));
    expect(messages()).toContainEqual("Re-transcribe failed: Model not loaded");
    expect(error).toHaveBeenCalledWith("Re-transcribe error:", expect.any(Error));
    expect(store.getState().words).toBe(before);
    expect(screen.getByRole("button", { name: "Re-transcribe" })).toBeEnabled();
  });

  it("runs one at a time and shows its progress", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let answer!: (response: Response) => void;
    const fetchImpl = vi.fn(() => new Promise<Response>((resolve) => (answer = resolve)));
    const { clickWord } = setup({ fetch: fetchImpl });
    clickWord(1);
    fireEvent.click(screen.getByRole("button", { name: "Re-transcribe" }));
    const busy = screen.getByRole("button", { name: "Re-transcribing..." });
    expect(busy).toBeDisabled();
    fireEvent.click(busy);
    expect(fetchImpl).toHaveBeenCalledTimes(1);
    await act(async () => answer(new Response("", { status: 500, statusText: "Server Error" })));
    expect(screen.getByRole("button", { name: "Re-transcribe" })).toBeEnabled();
  });

  it("drops an answer for words that changed while it was on its way", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let answer!: (response: Response) => void;
    const fetchImpl = vi.fn(() => new Promise<Response>((resolve) => (answer = resolve)));
    const { clickWord, store, messages } = setup({ fetch: fetchImpl });
    clickWord(1);
    fireEvent.click(screen.getByRole("button", { name: "Re-transcribe" }));
    act(() => store.getState().loadVideo("/media/other.mp4"));
    await act(async () => answer(new Response(JSON.stringify({ words: [{ word: "x", start: 1, end: 2 }] }))));
    expect(store.getState().words).toEqual([]);
    expect(messages()).toContainEqual("Re-transcribe failed: the transcript changed while re-transcribing");
  });
});

import { describe, expect, it } from "vitest";
import { createFakeHostBridge } from "../../shell/testing/fakeHostBridge";
import { documentFilesThrough, inThreadChannel, inThreadWorker, transferThrough } from "./inThread";
import { storeWithMedia } from "../../test/editorFixture";
import { inSegments, makeWords } from "../../test/words";
import { buildAutosaveSnapshot } from "../document/autosaveSnapshot";
import { documentTextOf } from "../document/documentText";
import type { Word } from "../documentTypes";
import { createEditorStore, type EditorStore } from "../editorStore";
import { createMemorySettings } from "../store/settingsStore";
import { createDocumentFiles, type DocumentWorkerPort } from "./documentFiles";
import { fingerprint } from "./fingerprint";
import type { ToWorker } from "./protocol";

const savedAt = new Date("2024-05-01T10:00:00.000Z");

function store(setup: (editor: EditorStore) => void = () => {}): EditorStore {
  const editor = createEditorStore({ settings: createMemorySettings(), now: () => savedAt });
  setup(editor);
  return editor;
}

function transcribe(editor: EditorStore, words: Word[], perSegment = 25) {
  editor.getState().setTranscription({ words, segments: inSegments(words, perSegment), language: "en" });
}

const longWords = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    word: `w${i}`,
    start: i * 0.3,
    end: i * 0.3 + 0.25,
    confidence: 0.9,
  }));

const DOCUMENTS: Array<[string, () => EditorStore]> = [
  ["a three-word transcript", () => storeWithMedia({ clock: { time: savedAt } })],
  [
    "unicode words, path and speaker",
    () =>
      store((editor) => {
        editor.getState().loadVideo("/media/Ünïcødé 🎬 talk.mp4");
        const words = makeWords(
          ["naïve", 0, 0.5],
          ["日本語", 0.5, 1],
          ["🎙️", 1, 1.5],
          ['"quoted\\', 1.5, 2],
          ["line\u2028sep", 2, 2.5],
          ["שלום", 2.5, 3],
          ["e\u0301", 3, 3.5],
        ).map((word) => ({ ...word, speaker: "Zoë" }));
        transcribe(editor, words, 3);
      }),
  ],
  [
    "media without words, every list empty",
    () => store((editor) => editor.getState().loadVideo("/media/empty.mp4")),
  ],
  [
    "every optional member set",
    () =>
      store((editor) => {
        const state = () => editor.getState();
        state().loadVideo("/media/talk.mp4");
        transcribe(editor, longWords(30), 10);
        state().setDuration(20);
        state().setExportedAudioPath("/media/talk.wav");
        state().setTranscriptionModel("base.en");
        state().addCutRange(1, 2);
        state().addMuteRange(3, 4);
        state().addGainRange(5, 6, -3);
        state().addSpeedRange(7, 8, 1.5);
        state().setGlobalGainDb(2);
        state().applySilenceTrimGroup({
          sourceRanges: [{ start: 9, end: 10, duration: 1 }],
          settings: { minSilenceMs: 500, silenceDb: -40, preBufferMs: 50, postBufferMs: 50 },
        });
        state().addTimelineMarker(2, "Intro");
        state().setZoomConfig({ enabled: true, zoomFactor: 2 });
        state().addAdditionalClip("/media/outro.mp4", "Outro");
        state().setBackgroundMusic({
          path: "/m.mp3",
          volumeDb: -10,
          duckingEnabled: true,
          duckingDb: 6,
          duckingAttackMs: 10,
          duckingReleaseMs: 200,
        });
        state().setMarkInTime(1.5);
        state().setMarkOutTime(3);
      }),
  ],
  [
    "a transcript longer than one message",
    () =>
      store((editor) => {
        editor.getState().loadVideo("/media/long.mp4");
        transcribe(editor, longWords(6000));
      }),
  ],
];

/** The texts as the window wrote them before the worker: built from the store's state. */
const projectText = (editor: EditorStore) => JSON.stringify(editor.getState().saveProject(), null, 2);
const autosaveText = (editor: EditorStore) =>
  JSON.stringify(buildAutosaveSnapshot(editor.getState(), savedAt));

/** Document files whose worker records every message it is sent. */
function recordedFiles({ recycleFromWords = Infinity } = {}) {
  const bridge = createFakeHostBridge();
  const sent: ToWorker[] = [];
  const ports: DocumentWorkerPort[] = [];
  const files = createDocumentFiles({
    startWorker: () => {
      const port = inThreadWorker(transferThrough(bridge));
      const post = port.postMessage.bind(port);
      port.postMessage = (message) => {
        sent.push(message);
        post(message);
      };
      ports.push(port);
      return port;
    },
    yieldToPage: () => Promise.resolve(),
    createChannel: inThreadChannel,
    recycleFromWords,
    recycleDelayMs: 0,
  });
  /** Records sent since the last call: list items and their segments' words. */
  const recordsSent = () =>
    sent.splice(0).reduce((count, message) => {
      if (message.type === "set") return count + (Array.isArray(message.value) ? message.value.length : 1);
      if (message.type !== "change") return count;
      return message.change.items.reduce<number>((sum, item) => {
        const words = (item as { words?: unknown[] }).words;
        return sum + 1 + (Array.isArray(words) ? words.length : 0);
      }, count);
    }, 0);
  return { bridge, files, recordsSent, ports };
}

describe("the document worker's texts", () => {
  it.each(DOCUMENTS)("writes %s byte for byte as the window did", async (_name, make) => {
    const editor = make();
    const bridge = createFakeHostBridge();
    const files = documentFilesThrough(bridge);
    const written = await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    expect(bridge.files.get("/x/p.qprj")).toBe(projectText(editor));
    expect(written).toBe(await fingerprint(documentTextOf(editor.getState())!));
    await files.writeAutosave(editor.getState(), savedAt);
    expect(bridge.autosave).toBe(autosaveText(editor));
  });

  it.each(DOCUMENTS)("reads %s back whole, and the loaded copy writes the same file", async (_name, make) => {
    const editor = make();
    const bridge = createFakeHostBridge();
    const files = documentFilesThrough(bridge);
    bridge.files.set("/x/p.qprj", projectText(editor));
    const read = await files.readProject("/x/p.qprj");
    expect(read.file).toEqual(JSON.parse(projectText(editor)));
    expect(await read.unsavedWork).toBe(await fingerprint(documentTextOf(editor.getState())!));

    const other = store();
    other.getState().loadProject(read.file);
    await files.loaded(read, other.getState());
    await files.writeProject("/x/again.qprj", other.getState(), savedAt);
    expect(bridge.files.get("/x/again.qprj")).toBe(projectText(editor));
  });
});

describe("keeping the worker's copy current", () => {
  it("sends an edited word with its segment only, and the files follow every edit", async () => {
    const editor = store((setup) => {
      setup.getState().loadVideo("/media/long.mp4");
      transcribe(setup, longWords(3000));
      setup.getState().setDuration(1000);
    });
    const { bridge, files, recordsSent } = recordedFiles();
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    expect(recordsSent()).toBeGreaterThan(6000);

    const edits: Array<() => void> = [
      () => editor.getState().updateWordText(1500, "changed"),
      () => editor.getState().addCutRange(10, 20),
      () => editor.getState().undo(),
      () => editor.getState().setMarkInTime(4),
    ];
    for (const edit of edits) {
      edit();
      await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
      await files.writeAutosave(editor.getState(), savedAt);
      expect(recordsSent()).toBeLessThanOrEqual(27);
      expect(bridge.files.get("/x/p.qprj")).toBe(projectText(editor));
      expect(bridge.autosave).toBe(autosaveText(editor));
    }
  });

  it("hands the copy to a fresh worker after each request on a long document", async () => {
    const editor = store((setup) => {
      setup.getState().loadVideo("/media/long.mp4");
      transcribe(setup, longWords(200));
      setup.getState().setDuration(100);
    });
    const { bridge, files, recordsSent, ports } = recordedFiles({ recycleFromWords: 100 });
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    recordsSent();
    const aTurn = () => new Promise((resolve) => setTimeout(resolve, 0));
    await aTurn();
    editor.getState().addMuteRange(1, 2);
    await files.writeAutosave(editor.getState(), savedAt);
    expect(bridge.autosave).toBe(autosaveText(editor));
    await aTurn();
    editor.getState().updateWordText(7, "seven");
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    expect(bridge.files.get("/x/p.qprj")).toBe(projectText(editor));
    expect(ports).toHaveLength(3);
    // The window sent the two edits only; the copy went from worker to worker.
    expect(recordsSent()).toBeLessThan(30);
  });

  it("takes a loaded transcript from the read instead of receiving it again", async () => {
    const source = store((setup) => {
      setup.getState().loadVideo("/media/long.mp4");
      transcribe(setup, longWords(3000));
    });
    const { bridge, files, recordsSent } = recordedFiles();
    bridge.files.set("/x/p.qprj", projectText(source));
    const editor = store();
    const read = await files.readProject("/x/p.qprj");
    editor.getState().loadProject(read.file);
    await files.loaded(read, editor.getState());
    recordsSent();
    await files.writeProject("/x/copy.qprj", editor.getState(), savedAt);
    expect(recordsSent()).toBeLessThan(30);
    expect(bridge.files.get("/x/copy.qprj")).toBe(projectText(source));
    // The loaded document holds each word once: its segments share the flat list's records.
    expect(editor.getState().segments[1].words[0]).toBe(editor.getState().words[25]);
    expect(editor.getState().segments[39].words[20]).toBe(editor.getState().words[995]);
    expect(editor.getState().words.map((item) => item.word)).toEqual(
      source.getState().words.map((item) => item.word),
    );
  });
});

describe("reading a file someone else wrote", () => {
  it("shares a segment's word with the flat list only where the two are the same record", async () => {
    const word = (text: string, extra: Record<string, unknown> = {}) => ({
      word: text,
      start: 0,
      end: 1,
      ...extra,
    });
    const file = {
      videoPath: "/m.mp4",
      words: [word("a"), word("b"), word("c", { tags: ["x"] }), word("d"), word("e", { speaker: null })],
      segments: [
        // the same record; the same members in another order; an object member
        { words: [word("a"), { start: 0, word: "b", end: 1 }, word("c", { tags: ["x"] })] },
        // another text; a null member (plain, so shared)
        { words: [word("D"), word("e", { speaker: null })] },
      ],
      cutRanges: [],
    };
    const bridge = createFakeHostBridge();
    bridge.files.set("/x/other.qprj", JSON.stringify(file));
    const read = await documentFilesThrough(bridge).readProject("/x/other.qprj");
    const { words, segments } = read.file as typeof file;
    const shared = segments.flatMap((segment) => segment.words).map((item, index) => item === words[index]);
    expect(shared).toEqual([true, false, false, false, true]);
    // Every member reads as the file holds it.
    expect(read.file).toEqual(file);
    expect(JSON.stringify(read.file)).toBe(JSON.stringify(file));
  });
});

describe("failures", () => {
  it("passes the host's error on and writes nothing", async () => {
    const editor = storeWithMedia();
    const { bridge, files } = recordedFiles();
    bridge.writeError = new Error("Failed to write file /x/p.qprj: disk full");
    await expect(files.writeProject("/x/p.qprj", editor.getState(), savedAt)).rejects.toThrow(
      "Failed to write file /x/p.qprj: disk full",
    );
    bridge.writeAutosave.mockRejectedValueOnce(new Error("Failed to write autosave: disk full"));
    await expect(files.writeAutosave(editor.getState(), savedAt)).rejects.toThrow(
      "Failed to write autosave: disk full",
    );
    bridge.files.set("/x/broken.qprj", "{ not json");
    await expect(files.readProject("/x/broken.qprj")).rejects.toThrow(/JSON/);
    bridge.writeError = null;
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    expect(bridge.files.get("/x/p.qprj")).toBe(projectText(editor));
  });

  it("refuses a project or autosave beyond the sizes a document may have, naming what is too large", async () => {
    const { bridge, files } = recordedFiles();
    const hostile = JSON.stringify({ version: 1, videoPath: "/" + "a".repeat(2_000_000), words: [] });
    bridge.files.set("/x/hostile.qprj", hostile);
    await expect(files.readProject("/x/hostile.qprj")).rejects.toThrow(
      /^videoPath is too long: 2,000,001 bytes/,
    );
    bridge.files.set(
      "/x/many.qprj",
      JSON.stringify({ videoPath: "/m.mp4", words: Array.from({ length: 500_001 }, () => 1) }),
    );
    await expect(files.readProject("/x/many.qprj")).rejects.toThrow(/^words is too large: 500,001 items/);
    bridge.autosave = hostile;
    await expect(files.readAutosave()).rejects.toThrow(/^videoPath is too long/);
    // A file within the limits still reads after the refusals.
    bridge.files.set("/x/fine.qprj", JSON.stringify({ videoPath: "/m.mp4", words: [] }));
    await expect(files.readProject("/x/fine.qprj")).resolves.toMatchObject({ file: { videoPath: "/m.mp4" } });
  });

  it("gives up on requests of a worker that stopped and starts a new one with the whole document", async () => {
    const editor = storeWithMedia();
    const { bridge, files, ports } = recordedFiles();
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    bridge.writeAutosave.mockImplementationOnce(() => new Promise(() => {}));
    const hanging = files.writeAutosave(editor.getState(), savedAt);
    await new Promise((resolve) => setTimeout(resolve, 0));
    ports[0].onerror?.({ message: "out of memory" });
    await expect(hanging).rejects.toThrow("The document worker stopped: out of memory");
    editor.getState().addCutRange(1, 2);
    await files.writeProject("/x/p.qprj", editor.getState(), savedAt);
    expect(ports).toHaveLength(2);
    expect(bridge.files.get("/x/p.qprj")).toBe(projectText(editor));
  });
});

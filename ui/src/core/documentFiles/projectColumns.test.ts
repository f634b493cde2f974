// The host's columns of a project's transcript against the page's own reading of the text:
// every file the host answers with columns must give the window the very records the text
// would (members in order, values identical, -0 included), and every other file the text.
// The host's answers come from its tool project_columns_dump, built with the host.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { createFakeHostBridge, type FakeHostBridge } from "../../shell/testing/fakeHostBridge";
import { documentTextOfFile } from "../document/documentText";
import type { Word } from "../documentTypes";
import { createEditorStore } from "../editorStore";
import { createMemorySettings } from "../store/settingsStore";
import { createDocumentFiles, type DocumentFiles, type LoadedFile } from "./documentFiles";
import { fingerprint } from "./fingerprint";
import type { HostTransfer } from "./hostTransfer";
import { documentFilesThrough, inThreadChannel, inThreadWorker, transferThrough } from "./inThread";
import { readProjectColumns, readWordColumns } from "./projectColumns";
import { inSegments, seededRandom } from "../../test/words";
import { fromColumns, toColumns } from "./recordColumns";

const TOOL = path.resolve(__dirname, "../../../../host/build/bin/project_columns_dump");
const folder = mkdtempSync(path.join(os.tmpdir(), "quillora-columns-"));
let files = 0;

interface HostAnswers {
  words: ArrayBuffer;
  rest: ArrayBuffer;
}

/** What the host answers for `text`: its two answers, or "text". */
function hostAnswer(text: string): HostAnswers | "text" {
  const file = path.join(folder, `${files++}.qprj`);
  writeFileSync(file, text);
  const output = execFileSync(TOOL, [file], { maxBuffer: 1 << 28 });
  if (output.toString("latin1") === "text") return "text";
  // The words' answer's length, four zero bytes, the words' answer, the rest's.
  const wordsLength = output.readUInt32LE(0);
  const copy = (from: number, to: number) =>
    output.buffer.slice(output.byteOffset + from, output.byteOffset + to) as ArrayBuffer;
  return { words: copy(8, 8 + wordsLength), rest: copy(8 + wordsLength, output.byteLength) };
}

type Json = Record<string, unknown>;

/** The file as the window gets it from the text: parsed, its lists through the page's own columns. */
function readThroughText(text: string): Json {
  const file = JSON.parse(text) as Json;
  const words = file.words as unknown[];
  const wordColumns = toColumns(words);
  const rebuilt = fromColumns(wordColumns);
  const segments = fromColumns(
    toColumns(file.segments as unknown[], { key: "words", list: words, columns: wordColumns }),
    rebuilt,
  );
  return { ...file, words: rebuilt, segments };
}

function readThroughColumns(answers: HostAnswers): Json {
  const read = readProjectColumns(answers.words, answers.rest);
  const words = fromColumns(read.words);
  return { ...(JSON.parse(read.shellText) as Json), words, segments: fromColumns(read.segments, words) };
}

/** Fails unless `actual` and `expected` hold the same members in the same order, values Object.is. */
function expectIdentical(actual: unknown, expected: unknown, at = "file"): void {
  if (typeof expected !== "object" || expected === null) {
    if (!Object.is(actual, expected)) expect.fail(`${at}: ${String(actual)} is not ${String(expected)}`);
    return;
  }
  if (typeof actual !== "object" || actual === null || Array.isArray(actual) !== Array.isArray(expected)) {
    expect.fail(`${at}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected)}`);
  }
  expect(Object.keys(actual as object), at).toEqual(Object.keys(expected));
  for (const key of Object.keys(expected)) {
    expectIdentical((actual as Json)[key], (expected as Json)[key], `${at}.${key}`);
  }
}

function expectColumnsLikeText(text: string): void {
  const answer = hostAnswer(text);
  if (answer === "text") expect.fail(`the host sent the text of ${text.slice(0, 200)}`);
  expectIdentical(readThroughColumns(answer), readThroughText(text));
}

/** A project's text around `words` and `segments` (raw JSON texts). */
const project = (words: string, segments: string, before = '"version": 1, "videoPath": "/m/a.mp4"') =>
  `{${before}, "words": ${words}, "segments": ${segments}, "language": "en"}`;

describe("reading the host's columns", () => {
  /** An answer with `header` (JSON) and `data`, laid out as the host lays it out. */
  const answer = (header: unknown, data: Uint8Array, magic = "QPC2") => {
    const text = new TextEncoder().encode(JSON.stringify(header));
    const dataStart = Math.ceil((8 + text.length) / 8) * 8;
    const bytes = new Uint8Array(dataStart + data.length);
    bytes.set(new TextEncoder().encode(magic), 0);
    new Uint32Array(bytes.buffer, 4, 1)[0] = text.length;
    bytes.set(text, 8);
    bytes.set(data, dataStart);
    return bytes.buffer;
  };
  const emptyList = {
    length: 0,
    shapes: [{ keys: [], kinds: [] }],
    shapeOf: 0,
    numbers: [],
    texts: [],
    runs: null,
  };
  const shell = new TextEncoder().encode('{"words":[],"segments":[]}');

  it("reads the answers' shell and lists", () => {
    const read = readProjectColumns(
      answer({ words: emptyList }, new Uint8Array()),
      answer({ shell: [0, shell.length], segments: emptyList }, shell),
    );
    expect(read.shellText).toBe('{"words":[],"segments":[]}');
    expect(read.words.length).toBe(0);
    expect(read.segments.length).toBe(0);
  });

  it.each([
    [
      "another kind of answer",
      answer({ words: emptyList }, new Uint8Array(), "QPC1"),
      "it does not start as columns do",
    ],
    [
      "the other answer",
      answer({ shell: [0, 0], segments: emptyList }, new Uint8Array()),
      "the answer holds no words",
    ],
    [
      "texts that do not fill their column",
      answer(
        {
          words: {
            ...emptyList,
            length: 1,
            shapes: [emptyList.shapes[0], { keys: ["word"], kinds: ["text"] }],
            shapeOf: 0,
            texts: [["word", 8, 16, 2, "u32 ends"]],
          },
        },
        new Uint8Array([1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 104, 105]),
      ),
      'the words\' texts "word" do not fill their column',
    ],
    [
      "numbers in an unknown encoding",
      answer(
        {
          words: {
            ...emptyList,
            length: 1,
            shapes: [emptyList.shapes[0], { keys: ["start"], kinds: ["number"] }],
            numbers: [["start", 8, "f16"]],
          },
        },
        new Uint8Array([1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]),
      ),
      'the encoding of the words\' numbers "start"',
    ],
  ])("fails on %s", (_name, buffer, message) => {
    expect(() => readWordColumns(buffer)).toThrow(`The host's columns of the project are broken: ${message}`);
  });
});

describe.skipIf(!existsSync(TOOL) && !process.env.CI)("the host's columns of a project", () => {
  it.each([
    ["the editor's own file", JSON.stringify(editorFile(60), null, 2)],
    [
      "texts in every plane, escapes and a leading U+FEFF",
      project(
        String.raw`[{"word": "\ufeffhi", "start": 0}, {"word": "🎙️ naïve 日本語 e\u0301", "start": 1},
          {"word": "\"q\\ \/ \b\f\n\r\t \u0000 \u2028 \ud83d\ude00", "start": 2}, {"word": "", "start": 3}]`,
        String.raw`[{"text": "\ufeff🎙️", "words": [{"word": "\ufeffhi", "start": 0}, {"word": "🎙️ naïve 日本語 e\u0301", "start": 1}]}]`,
      ),
    ],
    [
      "numbers as the page's parser reads them",
      project(
        `[{"start": -0}, {"start": -0.0}, {"start": 1e-400}, {"start": 5e-324}, {"start": 1.7976931348623157e308},
          {"start": 12345678901234567890123}, {"start": 9007199254740993}, {"start": 0.1}, {"start": 1E2},
          {"start": -1.5e-7}, {"start": 2.4703282292062328e-324}, {"start": 0.30000000000000004}]`,
        `[{"id": -0, "words": [{"start": 0}, {"start": -0.0}]}]`,
      ),
    ],
    [
      "members of several makes: missing, reordered, a name as number and as text, escaped names, {}",
      project(
        String.raw`[{"word": "a", "start": 1}, {"start": 2, "word": "b"}, {"word": 3}, {}, {"w\u006frd": "d", "ünï": "x"},
          {"word": "e", "speaker": "S1", "start": 5}, {"speaker": 7}]`,
        `[{"id": 0, "words": [{"word": "a", "start": 1}, {"start": 2, "word": "b"}]}, {"id": 1, "words": "not a run"},
          {"words": [{"word": 3}, {}], "speaker": "S2"}, {"id": 3, "words": []}]`,
      ),
    ],
    ["empty lists, minified", `{"words":[],"segments":[],"x":{"words":[1]}}`],
    ["a first word and segment of no members", project(`[{}, {"word": "a"}]`, `[{}, {"words": [{}]}]`)],
    [
      "other members the page parses itself, repeated ones included",
      project(
        "[]",
        "[]",
        String.raw`"language": "fr", "zoom": {"a": [1, {"b": null}], "c": true}, "language": "\u00e9n"`,
      ),
    ],
  ])("gives the text's records for %s", (_name, text) => expectColumnsLikeText(text));

  /** The encodings the host chose for the words' number and text columns. */
  const encodingsOf = ({ words: answer }: HostAnswers) => {
    const headerLength = new Uint32Array(answer, 4, 1)[0];
    const { words } = JSON.parse(new TextDecoder().decode(new Uint8Array(answer, 8, headerLength)));
    return {
      numbers: words.numbers.map(([key, , sent]: string[]) => [key, sent]),
      texts: words.texts.map(([key, , , , sent]: string[]) => [key, sent]),
    };
  };

  it.each([
    ["times within 32.767 s", "i16/1000", "0.3, 1.25, -2, 0, 1e-400, 32.767, -32.768"],
    ["times that grow a little at a time", "d16/1000", "0, 30, 60, 90, 70, 100"],
    ["times to the millisecond, far apart", "i32/1000", "0.3, 40, 2147483.647, -2147483.647"],
    ["a time past 32 bits of milliseconds", "f64", "0.3, 2147483.648"],
    ["confidences of single precision", "f32", "0.5, 0.8733999729156494, -0, 3.4028234663852886e38"],
    ["a finer time", "f64", "0.3, 0.0005"],
    ["a sum's rounding", "f64", "0.3, 0.30000000000000004"],
    ["negative zero", "f64", "0.3, -0"],
  ])("sends %s as %s, giving the very values", (_name, encoding, starts) => {
    const words = starts.split(", ").map((start, i) => `{"word": "w${i}", "start": ${start}}`);
    const text = project(`[${words.join(", ")}]`, "[]");
    const answer = hostAnswer(text);
    if (answer === "text") return expect.fail("the host sent the text");
    expect(encodingsOf(answer).numbers).toEqual([["start", encoding]]);
    expectColumnsLikeText(text);
  });

  it.each([
    ["short texts", "u8 lengths", ["", "a", "é".repeat(255)]],
    ["texts of 256 units", "u16 lengths", ["a", "🎙".repeat(128)]],
    ["a text past 65,535 units", "u32 ends", ["a", "b".repeat(65536), "c"]],
  ])("sends %s as %s, giving the very texts", (_name, encoding, words) => {
    const text = project(JSON.stringify(words.map((word) => ({ word }))), "[]");
    const answer = hostAnswer(text);
    if (answer === "text") return expect.fail("the host sent the text");
    expect(encodingsOf(answer).texts).toEqual([["word", encoding]]);
    expectColumnsLikeText(text);
  });

  it("gives the text's records for generated transcripts", () => {
    const random = seededRandom(7);
    const pick = <T>(items: readonly T[]) => items[Math.floor(random() * items.length)];
    const texts = ["so", "Zoë", "🎬", "\u0000", '"', "\\", "\ud83d\ude00x", "", "日本", "\ufeff", "a\nb"];
    const numbers = [0, -0, 0.1, 1e21, -3.25, 123456789.123, 5e-324, 2 ** 53 + 2, 1 / 3];
    for (let round = 0; round < 40; round++) {
      const words = Array.from({ length: Math.floor(random() * 80) }, () => {
        const word: Json = { word: pick(texts), start: pick(numbers) };
        if (random() < 0.5) word.end = pick(numbers);
        if (random() < 0.2) word.speaker = pick(texts);
        if (random() < 0.1) word.confidence = pick(texts);
        return word;
      });
      const segments: Json[] = [];
      for (let first = 0; first < words.length;) {
        const count = 1 + Math.floor(random() * 30);
        segments.push({ id: segments.length, text: pick(texts), words: words.slice(first, first + count) });
        first += count;
      }
      expectColumnsLikeText(
        JSON.stringify({ version: 1, words, segments, spare: pick(texts) }, null, pick([0, 2])),
      );
    }
  });

  it.each([
    ["a lone surrogate", project(String.raw`[{"word": "\ud800"}]`, "[]")],
    ["a repeated member", project(`[{"word": "a", "word": "b"}]`, "[]")],
    ["a member named __proto__", project(`[{"__proto__": "a"}]`, "[]")],
    ["a member that is null", project(`[{"word": null}]`, "[]")],
    ["a member that is an object", project(`[{"word": {"a": 1}}]`, "[]")],
    ["a word's list", project(`[{"words": [1]}]`, "[]")],
    ["a word that is not a record", project(`[1]`, "[]")],
    ["a number beyond doubles", project(`[{"start": 1e400}]`, "[]")],
    ["a segment's words that differ from the flat list", project(`[{"a": 1}]`, `[{"words": [{"a": 2}]}]`)],
    ["a segment's words past the flat list", project(`[{"a": 1}]`, `[{"words": [{"a": 1}, {"a": 1}]}]`)],
    ["segments before the words", `{"segments": [], "words": []}`],
    ["no segments", `{"words": []}`],
    ["repeated words", `{"words": [], "words": [], "segments": []}`],
    ["a byte order mark", `\ufeff{"words": [], "segments": []}`],
    ["content after the file", `{"words": [], "segments": []} x`],
    ["a list, not a file", `[{"words": []}]`],
    [
      "more makes of word than a byte names",
      project(JSON.stringify(Array.from({ length: 300 }, (_, i) => ({ [`k${i}`]: i }))), "[]"),
    ],
  ])("leaves the text to the page for %s", (_name, text) => {
    expect(hostAnswer(text)).toBe("text");
  });

  describe("read by the window", () => {
    /** Loads `read` into an editor, tells the files, and saves it again. */
    const loadAndSave = async (files: DocumentFiles, read: LoadedFile, bridge: FakeHostBridge) => {
      const editor = createEditorStore({ settings: createMemorySettings(), now: () => new Date(0) });
      editor.getState().loadProject(read.file);
      await files.loaded(read, editor.getState());
      await files.writeProject("/x/again.qprj", editor.getState(), new Date(0));
      const { words, segments } = editor.getState();
      return { text: bridge.files.get("/x/again.qprj"), words, segments };
    };

    /**
     * Document files whose transfer reads projects as the host does, through its tool; with
     * `noRest`, the host finds the file not plain after sending its words.
     */
    const throughHost = (afterPaint = () => Promise.resolve(), noRest = false) => {
      const bridge = createFakeHostBridge();
      const plain = transferThrough(bridge);
      const reads: string[] = [];
      const transfer: HostTransfer = {
        ...plain,
        readProjectColumns: async (file) => {
          const answer = hostAnswer(bridge.files.get(file)!);
          reads.push(answer === "text" ? "no columns" : noRest ? "words only" : "columns");
          if (answer === "text") return null;
          return { words: answer.words, rest: Promise.resolve(noRest ? null : answer.rest) };
        },
        readText: async (file) => {
          reads.push("text");
          return plain.readText(file);
        },
      };
      const files = createDocumentFiles({
        startWorker: () => inThreadWorker(transfer, 700),
        projectColumns: transfer.readProjectColumns,
        afterPaint,
        wordsPerRange: 700,
        yieldToPage: () => Promise.resolve(),
        createChannel: inThreadChannel,
      });
      return { bridge, files, reads };
    };

    const withNull = (): string => {
      const file = editorFile(2000);
      (file.words as Json[])[5].confidence = null;
      return JSON.stringify(file, null, 2);
    };

    it.each([
      ["from the host's columns", () => JSON.stringify(editorFile(2000), null, 2), ["columns"], false],
      ["through the worker when the host sends none", withNull, ["no columns", "text"], false],
      [
        "through the worker when the host finds the file not plain after its words",
        () => JSON.stringify(editorFile(2000), null, 2),
        ["words only", "text"],
        true,
      ],
    ])(
      "loads the file the text would load %s, and the loaded copy writes the same file",
      async (_name, make, expectedReads, noRest) => {
        const text = make();
        const { bridge, files, reads } = throughHost(undefined, noRest);
        bridge.files.set("/x/p.qprj", text);
        const read = await files.readProject("/x/p.qprj");
        expect(reads).toEqual(expectedReads);
        expectIdentical(read.file, readThroughText(text));
        expect(await read.unsavedWork).toBe(await fingerprint(documentTextOfFile(JSON.parse(text))!));

        // The loaded document holds each word once, and the worker's copy writes what a copy
        // loaded from the text writes.
        const written = await loadAndSave(files, read, bridge);
        expect(written.segments[3].words[1]).toBe(written.words[76]);
        const textBridge = createFakeHostBridge();
        textBridge.files.set("/x/p.qprj", text);
        const textFiles = documentFilesThrough(textBridge);
        expect(written.text).toBe(
          (await loadAndSave(textFiles, await textFiles.readProject("/x/p.qprj"), textBridge)).text,
        );
      },
    );

    it("hands the columns to the worker once the window has painted, ahead of later requests", async () => {
      const text = JSON.stringify(editorFile(300), null, 2);
      let painted = () => {};
      const { bridge, files } = throughHost(() => new Promise<void>((resolve) => (painted = resolve)));
      bridge.files.set("/x/p.qprj", text);
      const read = await files.readProject("/x/p.qprj");
      let fingerprinted = false;
      void read.unsavedWork.then(() => (fingerprinted = true));
      const editor = createEditorStore({ settings: createMemorySettings(), now: () => new Date(0) });
      editor.getState().loadProject(read.file);
      const adopted = files.loaded(read, editor.getState());
      const unsaved = files.unsavedWork(editor.getState());
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(fingerprinted).toBe(false);

      painted();
      const expected = await fingerprint(documentTextOfFile(JSON.parse(text))!);
      expect(await read.unsavedWork).toBe(expected);
      await adopted;
      expect(await unsaved).toBe(expected);
    });

    it("reads the text again for the parser's error when the other members do not parse", async () => {
      const text = project(`[{"word": "a", "start": 1}]`, `[]`, `"broken": [1 2]`);
      const { bridge, files, reads } = throughHost();
      bridge.files.set("/x/p.qprj", text);
      const parserError = (() => {
        try {
          JSON.parse(text);
        } catch (error) {
          return (error as Error).message;
        }
      })();
      await expect(files.readProject("/x/p.qprj")).rejects.toThrow(parserError);
      expect(reads).toEqual(["columns", "text"]);
    });
  });
});

/** A project file as the editor writes it, `count` words in segments of 25. */
function editorFile(count: number): Json {
  const words: Word[] = Array.from({ length: count }, (_, i) => ({
    word: ["so", "Zoë", "🎙️", "日本語"][i % 4],
    start: +(i * 0.3).toFixed(3),
    end: +(i * 0.3 + 0.25).toFixed(3),
    confidence: 0.9,
    ...(i % 7 === 0 ? { speaker: "SPEAKER_01" } : {}),
  }));
  const time = "2024-05-01T10:00:00.000Z";
  return {
    version: 1,
    videoPath: "/media/Zoë talk.mp4",
    words,
    segments: inSegments(words, 25),
    cutRanges: [{ id: "zone-1", start: 1, end: 2 }],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    silenceTrimGroups: [],
    timelineMarkers: [],
    language: "en",
    createdAt: time,
    modifiedAt: time,
    zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
    additionalClips: [],
  };
}

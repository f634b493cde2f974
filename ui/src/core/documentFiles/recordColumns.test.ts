import { describe, expect, it } from "vitest";
import { fromColumns, sliceColumns, toColumns, transferablesOf, type RecordColumns } from "./recordColumns";

/** The columns as the other thread receives them: copied, their buffers handed over. */
function sent(columns: RecordColumns): RecordColumns {
  return structuredClone(columns, { transfer: transferablesOf(columns) });
}

/** Members in order, values and types: what a JSON text and the unsaved-work text show. */
const exactly = (value: unknown) => JSON.stringify(value);

const word = (text: string, start: number) => ({ word: text, start, end: start + 0.25, confidence: 0.9 });

describe("records as columns", () => {
  it.each<[string, unknown[]]>([
    ["an empty list", []],
    ["the editor's words", [word("so", 0), word("today", 0.3), word("we", 0.6)]],
    [
      "unicode and awkward texts",
      [
        word("naïve", 0),
        word("日本語", 1),
        word("🎙️👩‍👩‍👧", 2),
        word("e\u0301", 3),
        word("שלום", 4),
        word('"quoted\\', 5),
        word("line\u2028sep\nnext", 6),
        word("", 7),
        word("\ud800", 8),
      ],
    ],
    [
      "words with extra members, members in another order and missing ones",
      [
        { ...word("a", 0), speaker: "SPEAKER_00" },
        word("b", 1),
        { ...word("c", 2), speaker: "Zoë", probability: 0.5 },
        { start: 3, word: "d", end: 3.5 },
        { word: "e", start: 4, end: 4.5 },
        { ...word("f", 5), speaker: "SPEAKER_01" },
      ],
    ],
    [
      "numbers JSON can hold",
      [
        { at: -0 },
        { at: 1e-300 },
        { at: -1.7976931348623157e308 },
        { at: 9007199254740994 },
        { at: 0.1 + 0.2 },
      ],
    ],
    [
      "records with null, nested or mixed-type members, and items that are not records",
      [
        word("a", 0),
        { ...word("b", 1), confidence: null },
        { ...word("c", 2), flags: { filler: true } },
        { ...word("d", 3), alternatives: ["dee"] },
        { ...word("e", 4), start: "4" },
        word("f", 5),
        42,
        null,
        "text",
        [word("g", 6)],
        JSON.parse('{ "__proto__": "not a prototype", "word": "h" }'),
        { constructor: "c", toString: 1, hasOwnProperty: "x" },
      ],
    ],
  ])("rebuilds %s with the same members, order and values", (_name, records) => {
    // As parsed from a file: no record is shared, every member is the list's own.
    const parsed = JSON.parse(JSON.stringify(records)) as unknown[];
    const rebuilt = fromColumns(sent(toColumns(parsed)));
    expect(exactly(rebuilt)).toBe(exactly(parsed));
    expect(rebuilt).toEqual(parsed);
    rebuilt.forEach((record, index) => {
      if (typeof record === "object" && record !== null) {
        expect(Object.getPrototypeOf(record)).toBe(Object.getPrototypeOf(parsed[index]));
      }
    });
  });

  it("sends each column's buffer over instead of copying it", () => {
    const words = [{ ...word("a", 0), speaker: "S" }, word("b", 1)];
    const wordColumns = toColumns(words);
    const columns = toColumns([{ id: 0, words }], { key: "words", list: words, columns: wordColumns });
    sent(columns);
    const arrays = [
      columns.shapeOf,
      ...columns.numbers.values(),
      ...[...columns.texts.values()].map((text) => text.ends),
      columns.runStarts!,
      columns.runLengths!,
    ];
    expect(arrays.map((array) => array.byteLength)).toEqual(arrays.map(() => 0));
  });

  it("keeps records of more makes than a byte can name, the rest as they are", () => {
    const records = Array.from({ length: 600 }, (_, index) => ({
      [`member${index}`]: index,
      word: `w${index}`,
    }));
    const columns = toColumns(records);
    expect(columns.shapes).toHaveLength(256);
    expect(exactly(fromColumns(sent(columns)))).toBe(exactly(records));
  });
});

describe("slices of the columns", () => {
  // Makes of record, texts with unicode, records sent as they are, and members of one make only.
  const records = [
    word("naïve", 0),
    { ...word("日本語", 1), speaker: "Zoë" },
    42,
    word("", 2),
    { start: 3, word: "🎙️", end: 3.5 },
    null,
    word("e\u0301", 4),
    { ...word("b", 5), confidence: null },
    word("last", 6),
  ];

  it.each([1, 2, 4, records.length, records.length + 5])(
    "rebuilt in slices of %i and joined, give the records the whole columns give",
    (size) => {
      const parsed = JSON.parse(JSON.stringify(records)) as unknown[];
      const whole = toColumns(parsed);
      const rebuilt: unknown[] = [];
      for (let from = 0; from < whole.length; from += size) {
        const slice = sliceColumns(whole, from, Math.min(whole.length, from + size));
        rebuilt.push(...fromColumns(sent(slice)));
      }
      expect(exactly(rebuilt)).toBe(exactly(parsed));
      // Handing a slice over leaves the whole columns whole, for the segments' runs.
      expect(exactly(fromColumns(whole))).toBe(exactly(parsed));
      // Read in place, range by range, they give the same records.
      const inPlace: unknown[] = [];
      for (let from = 0; from < whole.length; from += size)
        inPlace.push(...fromColumns(whole, [], from, Math.min(whole.length, from + size)));
      expect(exactly(inPlace)).toBe(exactly(parsed));
    },
  );
});

describe("segments whose words are runs of the flat list", () => {
  const words = [word("a", 0), word("b", 1), word("c", 2), word("d", 3), word("e", 4)];
  const segment = (id: number, list: unknown[], extra: object = {}) => ({
    id,
    text: "",
    words: list,
    ...extra,
  });

  /** Parses both lists from one text, as a project file's are, and sends them. */
  function roundTrip(segments: unknown[]) {
    const file = JSON.parse(JSON.stringify({ words, segments })) as { words: unknown[]; segments: unknown[] };
    const wordColumns = toColumns(file.words);
    const segmentColumns = toColumns(file.segments, { key: "words", list: file.words, columns: wordColumns });
    const rebuiltWords = fromColumns(sent(wordColumns));
    const rebuiltSegments = fromColumns(sent(segmentColumns), rebuiltWords) as Array<{ words: unknown[] }>;
    expect(exactly(rebuiltSegments)).toBe(exactly(file.segments));
    return { rebuiltWords, rebuiltSegments };
  }

  it("gives a segment the very records of the flat list when its words equal them", () => {
    const { rebuiltWords, rebuiltSegments } = roundTrip([
      segment(0, words.slice(0, 2), { speaker: "A" }),
      segment(1, words.slice(2, 5)),
    ]);
    expect(rebuiltSegments[0].words[1]).toBe(rebuiltWords[1]);
    expect(rebuiltSegments[1].words[0]).toBe(rebuiltWords[2]);
  });

  it.each<[string, unknown[], boolean[]]>([
    [
      "a word edited in the segment only",
      [segment(0, [words[0], { ...words[1], word: "B" }]), segment(1, words.slice(2))],
      [false, true],
    ],
    [
      "a word with its members in another order",
      [segment(0, [{ start: 0, word: "a", end: 0.25, confidence: 0.9 }]), segment(1, words.slice(1, 3))],
      [false, true],
    ],
    ["a word with a member more", [segment(0, [{ ...words[0], speaker: "A" }, words[1]])], [false]],
    ["more words than the flat list holds", [segment(0, [...words, word("f", 5)])], [false]],
    [
      "words that are not a list",
      [segment(0, words.slice(0, 1)), { id: 1, words: null }, segment(2, words.slice(1, 2))],
      [true, false, true],
    ],
  ])(
    "keeps the segment's own words for %s, and the other runs where they belong",
    (_name, segments, runs) => {
      const { rebuiltWords, rebuiltSegments } = roundTrip(segments);
      const shared = rebuiltSegments.map(
        (rebuilt) =>
          Array.isArray(rebuilt.words) && rebuilt.words.every((item) => rebuiltWords.includes(item)),
      );
      expect(shared).toEqual(runs);
    },
  );
});

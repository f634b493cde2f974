import { describe, expect, it } from "vitest";
import type { Word } from "../../core/documentTypes";
import { orderCues, spreadWords, transcriptFromCues } from "./cueTranscript";
import { parseSrt, parseVtt, type SubtitleCue } from "./subtitleCues";
import { alignTextToRecognition } from "./textAlignment";
import { readTranscriptFile } from "./transcriptFile";

const cue = (start: number, end: number, text: string): SubtitleCue => ({ start, end, text });

describe("subtitle readers", () => {
  it.each<[string, (text: string) => SubtitleCue[], string, SubtitleCue[]]>([
    [
      "numbered SubRip cues with multi-line text",
      parseSrt,
      "1\n00:00:01,000 --> 00:00:02,500\nHello there,\nworld\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n",
      [cue(1, 2.5, "Hello there, world"), cue(3, 4, "Bye")],
    ],
    [
      "a byte-order mark, CRLF line ends and blank lines at the end",
      parseSrt,
      "\uFEFF1\r\n00:01:02,003 --> 01:00:00,000\r\nOne\r\n\r\n\r\n",
      [cue(62.003, 3600, "One")],
    ],
    [
      "SubRip styling: tags, font colours and {\\an8}",
      parseSrt,
      '7\n00:00:00,500 --> 00:00:01,000\n{\\an8}<i>Up</i> <b>here</b> <font color="#ff0">now</font>\n',
      [cue(0.5, 1, "Up here now")],
    ],
    [
      "a cue without text is skipped, an id-less cue is read",
      parseSrt,
      "1\n00:00:01,000 --> 00:00:02,000\n<i></i>\n\n00:00:03,000 --> 00:00:04,000\nKept\n",
      [cue(3, 4, "Kept")],
    ],
    [
      "WebVTT: header text, NOTE and STYLE blocks, ids, settings and short timestamps",
      parseVtt,
      "WEBVTT - a title\nKind: captions\n\nNOTE a comment\nacross lines\n\nSTYLE\n::cue { color: red }\n\n" +
        "intro\n00:01.000 --> 00:02.000 align:start position:10%\nFirst <c.loud>line</c>\n\n" +
        "2\n00:00:03.000 --> 00:00:04.250 line:0\n<00:00:03.500>Tom &amp; Jerry&nbsp;too\n",
      [cue(1, 2, "First line"), cue(3, 4.25, "Tom & Jerry too")],
    ],
  ])("reads %s", (_name, parse, text, expected) => {
    expect(parse(text)).toEqual(expected);
  });

  it("takes a WebVTT voice as the cue's speaker", () => {
    expect(parseVtt("WEBVTT\n\n00:01.000 --> 00:02.000\n<v.loud Ann Lee>Hi</v>\n")).toEqual([
      { start: 1, end: 2, text: "Hi", speaker: "Ann Lee" },
    ]);
  });

  it.each<[string, () => unknown, string]>([
    [
      "minutes past 59",
      () => parseSrt("1\n00:61:00,000 --> 00:62:00,000\nx\n"),
      'line 2: "00:61:00,000" is not a valid timestamp',
    ],
    [
      "letters in a time",
      () => parseSrt("1\n00:0a:01,000 --> 00:00:02,000\nx\n"),
      'line 2: "00:0a:01,000" is not a valid timestamp',
    ],
    [
      "a missing end time",
      () => parseVtt("WEBVTT\n\n00:01.000 -->\nx\n"),
      'line 3: "" is not a valid timestamp',
    ],
    [
      "an end before the start",
      () => parseSrt("\n\n1\n00:00:05,000 --> 00:00:04,000\nx\n"),
      "line 4: the cue ends before it starts",
    ],
    [
      "a block without a timing",
      () => parseSrt("1\n00:00:01,000 --> 00:00:02,000\nx\n\njust text\n"),
      "line 5: expected a cue timing",
    ],
    [
      "a WebVTT file without its header",
      () => parseVtt("00:01.000 --> 00:02.000\nx\n"),
      'a WebVTT file must begin with "WEBVTT"',
    ],
  ])("refuses %s with the line at fault", (_name, read, message) => {
    expect(read).toThrow(message);
  });
});

describe("cues to a transcript", () => {
  it("spreads a cue's span over its words by their length", () => {
    expect(spreadWords(["a", "bbb"], 10, 12)).toEqual([
      { word: "a", start: 10, end: 10.5, confidence: 1 },
      { word: "bbb", start: 10.5, end: 12, confidence: 1 },
    ]);
  });

  it("makes a segment per cue with flat words in order and drops punctuation-only tokens", () => {
    const result = transcriptFromCues([cue(0, 1, "- Hi there"), cue(2, 3, "♪ Yes -- no")], "en");
    expect(result.words.map((word) => word.word)).toEqual(["Hi", "there", "Yes", "no"]);
    expect(result.segments.map(({ id, start, end, text }) => ({ id, start, end, text }))).toEqual([
      { id: 0, start: 0, end: 1, text: "Hi there" },
      { id: 1, start: 2, end: 3, text: "Yes no" },
    ]);
    expect(result.segments.flatMap((segment) => segment.words)).toEqual(result.words);
    expect(result.language).toBe("en");
  });

  it.each<[string, SubtitleCue[], SubtitleCue[]]>([
    ["sorts cues by start", [cue(5, 6, "b"), cue(1, 2, "a")], [cue(1, 2, "a"), cue(5, 6, "b")]],
    [
      "ends an overlapping cue where the next begins",
      [cue(1, 4, "a"), cue(3, 5, "b")],
      [cue(1, 3, "a"), cue(3, 5, "b")],
    ],
    [
      "joins cues that start together",
      [cue(1, 2, "a"), cue(1, 3, "b"), cue(4, 5, "c")],
      [cue(1, 3, "a b"), cue(4, 5, "c")],
    ],
    [
      "leaves a cue inside a longer one after it",
      [cue(0, 10, "long"), cue(2, 3, "inner")],
      [cue(0, 2, "long"), cue(2, 3, "inner")],
    ],
  ])("%s", (_name, cues, expected) => {
    expect(orderCues(cues)).toEqual(expected);
  });

  it("refuses subtitles without any words", () => {
    expect(() => transcriptFromCues([cue(0, 1, "♪ ♪")], "")).toThrow("the file holds no subtitle text");
  });
});

describe("reading a transcript file", () => {
  it.each([
    ["talk.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "cues"],
    ["talk.VTT", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", "cues"],
    ["talk.subs", "\uFEFFWEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", "cues"],
    ["talk", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "cues"],
    ["talk.txt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "text"],
    ["talk.md", "Hello everyone.", "text"],
  ])("reads %s as %s", (path, text, kind) => {
    expect(readTranscriptFile(path, text).kind).toBe(kind);
  });
});

describe("aligning a plain text to recognised words", () => {
  const heard = (...heardWords: Array<[string, number, number]>): Word[] =>
    heardWords.map(([word, start, end]) => ({ word, start, end, confidence: 0.7 }));
  const times = (words: Word[]) => words.map(({ word, start, end }) => [word, start, end]);

  it("takes matched words' times, keeps the text's spelling and interpolates the rest", () => {
    const recognised = heard(
      ["the", 1, 1.2],
      ["quick", 1.2, 1.6],
      ["brow", 1.6, 2],
      ["fox", 2.2, 2.5],
      ["jumps", 3, 3.5],
    );
    const result = alignTextToRecognition("The quick brown fox,\nleaps!", recognised, "en");
    expect(times(result.words)).toEqual([
      ["The", 1, 1.2],
      ["quick", 1.2, 1.6],
      ["brown", 1.6, 2.2], // not recognised: between "quick" and "fox"
      ["fox,", 2.2, 2.5],
      ["leaps!", 2.5, 3.5], // after the last match: up to the end of the recognition
    ]);
    expect(result.words.every((word) => word.confidence === 1)).toBe(true);
    expect(result.segments.map((segment) => segment.text)).toEqual(["The quick brown fox,", "leaps!"]);
  });

  it("makes segments of paragraphs when the text has blank lines", () => {
    const recognised = heard(["a", 0, 1], ["b", 1, 2], ["c", 2, 3]);
    const result = alignTextToRecognition("a\nb\r\n\r\nc", recognised, "en");
    expect(result.segments.map((segment) => [segment.text, segment.start, segment.end])).toEqual([
      ["a b", 0, 2],
      ["c", 2, 3],
    ]);
  });

  it("times words before the first match from the start of the recognition", () => {
    const result = alignTextToRecognition("well okay so", heard(["uh", 4, 5], ["so", 6, 7]), "en");
    expect(times(result.words)).toEqual([
      ["well", 4, 5],
      ["okay", 5, 6],
      ["so", 6, 7],
    ]);
  });

  it("follows the order of the words when a word repeats", () => {
    const recognised = heard(["go", 0, 1], ["now", 1, 2], ["go", 2, 3]);
    expect(times(alignTextToRecognition("now go", recognised, "en").words)).toEqual([
      ["now", 1, 2],
      ["go", 2, 3],
    ]);
  });

  it("aligns long texts with a few differences", () => {
    const spoken = Array.from({ length: 3000 }, (_, index) => `w${index % 97}x${index}`);
    const recognised = spoken
      .filter((_, index) => index % 50 !== 7)
      .map((word, index) => ({ word, start: index, end: index + 0.5 }));
    const result = alignTextToRecognition(spoken.join(" "), recognised, "en");
    expect(result.words).toHaveLength(3000);
    expect(
      result.words.every((word, index) => index === 0 || word.start >= result.words[index - 1].end),
    ).toBe(true);
    expect(result.words[10]).toMatchObject({ word: "w10x10", start: 9, end: 9.5 });
  });

  it.each([
    ["an empty text", "  \n ", heard(["a", 0, 1]), "the file holds no words"],
    ["an empty recognition", "a b", [], "the speech engine recognised no words"],
    ["a text unlike the recording", "a b", heard(["c", 0, 1]), "none of the text's words were recognised"],
  ])("refuses %s", (_name, text, recognised, message) => {
    expect(() => alignTextToRecognition(text, recognised, "en")).toThrow(message);
  });
});

import { describe, expect, it } from "vitest";
import type { SpeedRange, Word } from "../../core/documentTypes";
import { coveredWordFlags, getKeepSegments } from "../../core/editDecisions";
import { makeWords } from "../../test/words";
import {
  editedTimingCues,
  formatSrt,
  formatWebVtt,
  plainTranscript,
  sourceTimedCues,
  subtitleTime,
} from "./transcriptTexts";

/** Seventeen words "w0".."w16", word i from 1 + i to 1.5 + i seconds. */
const WORDS: Word[] = makeWords(
  ...Array.from({ length: 17 }, (_, i): [string, number, number] => [`w${i}`, 1 + i, 1.5 + i]),
);

function cuesFor(cuts: Array<{ start: number; end: number }>, speeds: SpeedRange[] = []) {
  const zones = cuts.map((cut, i) => ({ id: `cut_${i}`, ...cut }));
  const deleted = coveredWordFlags(WORDS, zones);
  return editedTimingCues(WORDS, deleted, getKeepSegments(WORDS, zones, 30), speeds);
}

const speed = (start: number, end: number, value: number): SpeedRange => ({
  id: `speed_${start}`,
  start,
  end,
  speed: value,
});

describe("the transcript as plain text and source-timed SRT", () => {
  it("joins the kept words with one space and no final line break", () => {
    const words = makeWords(["Hello", 0, 1], ["um", 1, 2], ["world", 2, 3]);
    expect(plainTranscript(words, [0, 1, 0])).toBe("Hello world");
  });

  it("makes 17 kept words three cues of 8, 8 and 1 words, timed on the source", () => {
    const cues = sourceTimedCues(WORDS, []);
    expect(cues.map((cue) => cue.text.split(" ").length)).toEqual([8, 8, 1]);
    expect(cues[2]).toEqual({ start: 17, end: 17.5, text: "w16" });
    // A cut shifts nothing: the cue after it keeps its source times.
    const deleted = coveredWordFlags(WORDS, [{ start: 1, end: 3.5 }]);
    expect(sourceTimedCues(WORDS, deleted)[0]).toMatchObject({ start: 4, text: "w3 w4 w5 w6 w7 w8 w9 w10" });
  });

  it("writes numbered SRT cues separated by empty lines, ending in one line break", () => {
    const words = makeWords(["Hi", 0.5, 0.9], ["there", 1.001, 3661.25]);
    expect(formatSrt(sourceTimedCues(words, []))).toBe("1\n00:00:00,500 --> 01:01:01,250\nHi there\n");
    expect(formatSrt([])).toBe("");
  });

  it.each([
    [0, "00:00:00,000"],
    [1.001, "00:00:01,001"],
    [59.9999, "00:00:59,999"],
    [3661.5, "01:01:01,500"],
    [360000, "100:00:00,000"],
    [-2, "00:00:00,000"],
  ])("writes %s s as %s", (seconds, text) => {
    expect(subtitleTime(seconds, ",")).toBe(text);
  });
});

describe("subtitles for the edited video", () => {
  it("times the words on the output: with no cut the lead-in is heard before the first word", () => {
    const cues = cuesFor([]);
    expect(cues[0]).toEqual({ start: 1, end: 8.5, text: "w0 w1 w2 w3 w4 w5 w6 w7" });
  });

  it("shifts the cues after a cut back by its length and never runs a cue across it", () => {
    // w3 (4–4.5) and w4 (5–5.5) are cut: 2.5 s of source (3.5 to 6) leave the output,
    // which begins with the 1 s lead-in.
    const cues = cuesFor([{ start: 4, end: 5.5 }]);
    expect(cues.map((cue) => cue.text)).toEqual([
      "w0 w1 w2",
      "w5 w6 w7 w8 w9 w10 w11 w12",
      "w13 w14 w15 w16",
    ]);
    expect(cues[1].start).toBeCloseTo(3.5, 9);
    expect(cues[2].end).toBeCloseTo(17.5 - 2.5, 9);
  });

  it.each([
    ["a 2x zone from 6 to 8", [speed(6, 8, 2)], 3.5 + 1 + 2],
    // Where zones overlap the first listed holds, as in playback: 2x from 6 to 8, then 4x.
    ["overlapping zones, the first listed winning", [speed(6, 8, 2), speed(6, 10, 4)], 3.5 + 1 + 0.5],
    ["the same zones listed the other way round", [speed(6, 10, 4), speed(6, 8, 2)], 3.5 + 1],
  ])("plays faster through %s", (_, speeds, w9Start) => {
    // After the lead-in and the cut, output 3.5 is source 6; w9 starts at source 10. Only w0–w2 and w9
    // are written, so w9 opens the second cue.
    const placed = editedTimingCues(
      WORDS.slice(0, 10),
      [0, 0, 0, 1, 1, 1, 1, 1, 1, 0],
      getKeepSegments(WORDS, [{ start: 4, end: 5.5 }], 30),
      speeds,
    );
    expect(placed[1]).toMatchObject({ text: "w9" });
    expect(placed[1].start).toBeCloseTo(w9Start, 9);
  });

  it("leaves out words no part of which is kept, though no single cut covers them", () => {
    // Two cuts meet inside w2 (3–3.5): neither covers it, together they remove it.
    const cues = cuesFor([
      { start: 2.8, end: 3.2 },
      { start: 3.2, end: 3.8 },
    ]);
    expect(cues[0].text).toBe("w0 w1");
    expect(cues[1].text.startsWith("w3")).toBe(true);
  });

  it.each([
    // w2 (3–3.5) keeps 0.4 s before the cut and none after it (the output's first second is the lead-in).
    ["before", { start: 3.4, end: 3.8 }, ["w0 w1 w2", "w3"], 3.4, 3.6],
    // w2 keeps 0.1 s before the cut and 0.3 s after it.
    ["after", { start: 3.1, end: 3.2 }, ["w0 w1", "w2"], 2.5, 3.1],
  ])(
    "puts a word straddling a cut in the stretch holding most of it (%s the cut)",
    (_, cut, texts, end, start) => {
      const cues = cuesFor([cut]);
      expect(cues[0].text).toBe(texts[0]);
      expect(cues[1].text.startsWith(texts[1])).toBe(true);
      expect(cues[0].end).toBeCloseTo(end, 9);
      expect(cues[1].start).toBeCloseTo(start, 9);
    },
  );

  it("writes WebVTT with dotted milliseconds and escaped markup", () => {
    const words = makeWords(["a<b", 0, 1], ["&c", 1.25, 2]);
    const text = formatWebVtt(editedTimingCues(words, [], [{ start: 0, end: 2 }], []));
    expect(text).toBe("WEBVTT\n\n00:00:00.000 --> 00:00:02.000\na&lt;b &amp;c\n");
    expect(formatWebVtt([])).toBe("WEBVTT\n");
  });
});

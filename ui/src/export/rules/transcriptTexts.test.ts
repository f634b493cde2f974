import { describe, expect, it } from "vitest";
import type { Word } from "../../core/documentTypes";
import { coveredWordFlags } from "../../core/editDecisions";
import { makeWords } from "../../test/words";
import { formatSrt, plainTranscript, sourceTimedCues, subtitleTime } from "./transcriptTexts";

/** Seventeen words "w0".."w16", word i from 1 + i to 1.5 + i seconds. */
const WORDS: Word[] = makeWords(
  ...Array.from({ length: 17 }, (_, i): [string, number, number] => [`w${i}`, 1 + i, 1.5 + i]),
);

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

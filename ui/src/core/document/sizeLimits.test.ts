import { describe, expect, it } from "vitest";
import { checkDocumentSizes, MAX_LIST_ITEMS, MAX_PATH_BYTES, MAX_WORD_CHARACTERS } from "./sizeLimits";

const word = (text: string) => ({ word: text, start: 0, end: 0.5 });

describe("the sizes a read document may have", () => {
  it.each<[string, unknown, RegExp]>([
    [
      "a 100 kB media path",
      { videoPath: "/" + "a".repeat(100_000) },
      /^videoPath is too long: 100,001 bytes, at most 4,096$/,
    ],
    [
      "a path of 4,097 bytes in two-byte letters",
      { videoPath: "é".repeat(2049) },
      /^videoPath is too long: 4,098 bytes/,
    ],
    [
      "a long appended clip's path",
      { additionalClips: [{ path: "x".repeat(5000) }] },
      /^additionalClips\[0\]\.path is too long/,
    ],
    [
      "the music's path",
      { backgroundMusic: { path: "x".repeat(5000) } },
      /^backgroundMusic\.path is too long/,
    ],
    [
      "a word of 1,001 letters",
      { words: [word("ok"), word("w".repeat(1001))] },
      /^words\[1\]\.word is too long: 1,001 characters, at most 1,000$/,
    ],
    [
      "a segment's word",
      { segments: [{ text: "a", words: [word("w".repeat(1001))] }] },
      /^segments\[0\]\.words\[0\]\.word is too long/,
    ],
    ["any other long text", { language: "x".repeat(100_001) }, /^language is too long: 100,001 characters/],
    [
      "too many words",
      { words: Array.from({ length: MAX_LIST_ITEMS + 1 }, () => 0) },
      /^words is too large: 500,001 items, at most 500,000$/,
    ],
    [
      "too many cut zones",
      { cutRanges: new Array(MAX_LIST_ITEMS + 1).fill(null) },
      /^cutRanges is too large/,
    ],
    ["nesting 40 deep", { zoomConfig: JSON.parse("[".repeat(40) + "]".repeat(40)) }, /nested too deeply/],
  ])("refuses %s, naming it", (_, document, message) => {
    expect(() => checkDocumentSizes(document)).toThrow(message);
  });

  it("lets documents at the limits through", () => {
    const document = {
      videoPath: "é".repeat(MAX_PATH_BYTES / 2),
      words: [word("w".repeat(MAX_WORD_CHARACTERS))],
      // A segment's text is many words long; only a word's own text has the word's limit.
      segments: [{ text: "w ".repeat(5000), words: [word("w")] }],
      cutRanges: new Array(MAX_LIST_ITEMS).fill({ start: 0, end: 1 }),
    };
    expect(() => checkDocumentSizes(document)).not.toThrow();
    expect(() => checkDocumentSizes("not a record")).not.toThrow();
  });
});

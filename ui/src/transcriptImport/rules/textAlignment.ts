// Times the words of a plain text by the speech engine's recognition of the same
// recording: the two word sequences are aligned by their longest common subsequence
// (words compared in lower case without punctuation), matched words take the recognised
// word's times, and the words between two matches share the time between them by their
// length. The text's words are kept as written; recognised words that the text does not
// have are dropped.

import type { SegmentRecord, TranscriptionResult, Word } from "../../core/documentTypes";
import { segmentOf, spreadWords, wordsOfText } from "./cueTranscript";
import { TranscriptFileError } from "./subtitleCues";

function comparable(word: string): string {
  return word
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]/gu, "");
}

/** Paragraphs (blank-line separated) of a text, or its lines when it has no blank lines. */
export function paragraphsOf(text: string): string[][] {
  const normalised = text.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
  const parts = /\n[ \t]*\n/.test(normalised.trim())
    ? normalised.split(/\n[ \t]*\n/)
    : normalised.split("\n");
  return parts.map(wordsOfText).filter((words) => words.length > 0);
}

/** LCS lengths of a[aLo..aHi) against every prefix b[bLo..bLo+k). */
function prefixRow(a: Int32Array, aLo: number, aHi: number, b: Int32Array, bLo: number, bHi: number) {
  const m = bHi - bLo;
  let previous = new Int32Array(m + 1);
  let current = new Int32Array(m + 1);
  for (let i = aLo; i < aHi; i++) {
    for (let j = 1; j <= m; j++) {
      current[j] = a[i] === b[bLo + j - 1] ? previous[j - 1] + 1 : Math.max(previous[j], current[j - 1]);
    }
    [previous, current] = [current, previous];
  }
  return previous;
}

/** LCS lengths of a[aLo..aHi) against every suffix b[bLo+k..bHi). */
function suffixRow(a: Int32Array, aLo: number, aHi: number, b: Int32Array, bLo: number, bHi: number) {
  const m = bHi - bLo;
  let previous = new Int32Array(m + 1);
  let current = new Int32Array(m + 1);
  for (let i = aHi - 1; i >= aLo; i--) {
    for (let j = m - 1; j >= 0; j--) {
      current[j] = a[i] === b[bLo + j] ? previous[j + 1] + 1 : Math.max(previous[j], current[j + 1]);
    }
    [previous, current] = [current, previous];
  }
  return previous;
}

/**
 * The index pairs (i, j) of a longest common subsequence of a and b, in order.
 * Hirschberg's method: O(n·m) comparisons in O(n + m) memory, so an hour's transcript
 * (~10,000 words each side) needs no 100-million-cell table.
 */
export function commonSubsequence(a: Int32Array, b: Int32Array): Array<[number, number]> {
  const pairs: Array<[number, number]> = [];
  const split = (aLo: number, aHi: number, bLo: number, bHi: number) => {
    if (aLo >= aHi || bLo >= bHi) return;
    if (aHi - aLo === 1) {
      for (let j = bLo; j < bHi; j++) {
        if (b[j] === a[aLo]) {
          pairs.push([aLo, j]);
          return;
        }
      }
      return;
    }
    const middle = (aLo + aHi) >> 1;
    const before = prefixRow(a, aLo, middle, b, bLo, bHi);
    const after = suffixRow(a, middle, aHi, b, bLo, bHi);
    let best = 0;
    for (let k = 1; k <= bHi - bLo; k++) if (before[k] + after[k] > before[best] + after[best]) best = k;
    split(aLo, middle, bLo, bLo + best);
    split(middle, aHi, bLo + best, bHi);
  };
  split(0, a.length, 0, b.length);
  return pairs;
}

/** Numbers equal comparable words alike; words with nothing comparable match nothing. */
function encode(words: readonly string[], codes: Map<string, number>, unmatched: number): Int32Array {
  return Int32Array.from(words, (word) => {
    const key = comparable(word);
    if (key === "") return unmatched;
    let code = codes.get(key);
    if (code === undefined) {
      code = codes.size;
      codes.set(key, code);
    }
    return code;
  });
}

/** The text's words timed by the recognised words (see the file comment). */
export function alignTextToRecognition(
  text: string,
  recognised: readonly Word[],
  language: string,
): TranscriptionResult {
  const paragraphs = paragraphsOf(text);
  const textWords = paragraphs.flat();
  if (textWords.length === 0) throw new TranscriptFileError("the file holds no words");
  if (recognised.length === 0) {
    throw new TranscriptFileError(
      "the speech engine recognised no words in the recording to align the text to",
    );
  }
  const codes = new Map<string, number>();
  const pairs = commonSubsequence(
    encode(textWords, codes, -1),
    encode(
      recognised.map((word) => word.word),
      codes,
      -2,
    ),
  );
  if (pairs.length === 0) {
    throw new TranscriptFileError("none of the text's words were recognised in the recording");
  }

  const timed: Word[] = [];
  const firstStart = recognised[0].start;
  const lastEnd = recognised[recognised.length - 1].end;
  let next = 0; // index of the first text word not yet timed
  const fillGap = (until: number, left: number, right: number) => {
    if (until > next) timed.push(...spreadWords(textWords.slice(next, until), left, Math.max(left, right)));
  };
  for (const [i, j] of pairs) {
    const previousEnd =
      timed.length > 0 ? timed[timed.length - 1].end : Math.min(firstStart, recognised[j].start);
    fillGap(i, previousEnd, recognised[j].start);
    timed.push({ word: textWords[i], start: recognised[j].start, end: recognised[j].end, confidence: 1 });
    next = i + 1;
  }
  fillGap(textWords.length, timed[timed.length - 1].end, lastEnd);

  const segments: SegmentRecord[] = [];
  let offset = 0;
  for (const paragraph of paragraphs) {
    segments.push(segmentOf(segments.length, timed.slice(offset, offset + paragraph.length)));
    offset += paragraph.length;
  }
  return { words: timed, segments, language };
}

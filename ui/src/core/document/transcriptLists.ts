// Pure changes of the transcript's two lists: the flat word list and the segments whose
// words, in order, make up that same list.

import type { Segment, SegmentRecord, Word } from "../documentTypes";

/** Copies the segments, each knowing the flat index of its first word. */
export function withGlobalStartIndices(segments: readonly SegmentRecord[]): Segment[] {
  let count = 0;
  return segments.map((segment) => {
    const copy = { ...segment, globalStartIndex: count };
    count += segment.words.length;
    return copy;
  });
}

/** Segments as stored in files: without the computed start index. */
export function withoutGlobalStartIndices(segments: readonly Segment[]): SegmentRecord[] {
  return segments.map((segment) => {
    const { globalStartIndex: _omitted, ...record } = segment;
    return record;
  });
}

export function joinWords(words: readonly Word[]): string {
  return words.map((word) => word.word).join(" ");
}

/** Changes one word's text in both lists; its segment's text is rebuilt. */
export function replaceWordText(
  words: readonly Word[],
  segments: readonly Segment[],
  index: number,
  text: string,
): { words: Word[]; segments: Segment[] } {
  const newWords = words.slice();
  newWords[index] = { ...words[index], word: text };
  let offset = 0;
  const newSegments = segments.map((segment) => {
    const position = index - offset;
    offset += segment.words.length;
    if (position < 0 || position >= segment.words.length) return segment;
    const segmentWords = segment.words.slice();
    segmentWords[position] = { ...segment.words[position], word: text };
    return { ...segment, words: segmentWords, text: joinWords(segmentWords) };
  });
  return { words: newWords, segments: newSegments };
}

/**
 * Builds segments from a flat word list: each segment is the longest run of consecutive
 * words with the same speaker label (words without one count as equal to each other),
 * numbered from 0.
 */
export function segmentsBySpeaker(words: readonly Word[]): Segment[] {
  const segments: Segment[] = [];
  let runStart = 0;
  for (let i = 1; i <= words.length; i++) {
    if (i < words.length && words[i].speaker === words[runStart].speaker) continue;
    const run = words.slice(runStart, i);
    const segment: Segment = {
      id: segments.length,
      start: run[0].start,
      end: run[run.length - 1].end,
      text: joinWords(run),
      words: run,
      globalStartIndex: runStart,
    };
    if (run[0].speaker !== undefined) segment.speaker = run[0].speaker;
    segments.push(segment);
    runStart = i;
  }
  return segments;
}

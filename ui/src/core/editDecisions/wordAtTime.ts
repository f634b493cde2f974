// Finding words by time and the time span of a set of words.

import type { TimeRange, Word } from "../documentTypes";

/**
 * Binary search over words in time order. A time inside a word (bounds inclusive) gives
 * that word, a time in the silence between two words the later one, a time before the
 * first word 0, after the last word the last index; -1 when there are no words.
 */
export function getWordAtTime(words: readonly Word[], time: number): number {
  let low = 0;
  let high = words.length - 1;
  while (low <= high) {
    const mid = Math.floor((low + high) / 2);
    if (words[mid].end < time) low = mid + 1;
    else if (words[mid].start > time) high = mid - 1;
    else return mid;
  }
  return low < words.length ? low : words.length - 1;
}

/**
 * The time span of a set of word indices: from the start of the lowest-indexed word to
 * the end of the highest-indexed one, covering the words between them too. Null when
 * the set is empty or its lowest or highest index names no word.
 */
export function wordRangeSpan(words: readonly Word[], indices: readonly number[]): TimeRange | null {
  if (indices.length === 0) return null;
  let lowest = Infinity;
  let highest = -Infinity;
  for (const index of indices) {
    if (index < lowest) lowest = index;
    if (index > highest) highest = index;
  }
  const first = words[lowest];
  const last = words[highest];
  if (!Number.isInteger(lowest) || !Number.isInteger(highest) || !first || !last) return null;
  return { start: first.start, end: last.end };
}

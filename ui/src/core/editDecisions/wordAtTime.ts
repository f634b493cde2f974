// Finding the word at a playback time.

import type { Word } from "../documentTypes";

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

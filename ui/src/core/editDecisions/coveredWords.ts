// The covered-word rule: a word is covered by a zone when it lies wholly inside it
// (word start ≥ zone start and word end ≤ zone end). A word covered by a cut is deleted.

import type { TimeRange, Word } from "../documentTypes";

export function isWordCovered(word: TimeRange, zone: TimeRange): boolean {
  return word.start >= zone.start && word.end <= zone.end;
}

/** Zones whose end lies before their start cover nothing and cut nothing. */
function isUsableRange(zone: TimeRange): boolean {
  return zone.end >= zone.start;
}

/**
 * For every word, whether any of the zones covers it. Zones are sorted by start with a
 * running maximum of their ends; a word is covered exactly when the furthest-reaching
 * zone among those starting at or before it reaches its end. Words in time order are
 * swept with a pointer, others found by binary search: O(n + m log m) or O((n + m) log m).
 */
export function coveredWordFlags(words: readonly Word[], zones: readonly TimeRange[]): Uint8Array {
  const flags = new Uint8Array(words.length);
  const sorted = zones.filter(isUsableRange).sort((a, b) => a.start - b.start);
  if (sorted.length === 0) return flags;
  const starts = new Float64Array(sorted.length);
  const reach = new Float64Array(sorted.length);
  let furthest = -Infinity;
  sorted.forEach((zone, i) => {
    starts[i] = zone.start;
    furthest = Math.max(furthest, zone.end);
    reach[i] = furthest;
  });
  if (isSortedByStart(words)) {
    let next = 0;
    for (let i = 0; i < words.length; i++) {
      const word = words[i];
      while (next < starts.length && starts[next] <= word.start) next++;
      if (next > 0 && reach[next - 1] >= word.end) flags[i] = 1;
    }
    return flags;
  }
  for (let i = 0; i < words.length; i++) {
    const last = lastIndexAtOrBelow(starts, words[i].start);
    if (last >= 0 && reach[last] >= words[i].end) flags[i] = 1;
  }
  return flags;
}

export function isSortedByStart(words: readonly TimeRange[]): boolean {
  for (let i = 1; i < words.length; i++) if (!(words[i - 1].start <= words[i].start)) return false;
  return true;
}

/** Index of the last value ≤ limit in an ascending array, or -1. */
export function lastIndexAtOrBelow(values: ArrayLike<number>, limit: number): number {
  let low = 0;
  let high = values.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (values[mid] <= limit) low = mid + 1;
    else high = mid - 1;
  }
  return high;
}

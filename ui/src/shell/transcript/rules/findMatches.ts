// Finding text in the transcript: a query matches single words, never across two.

import type { Word } from "../../../core/documentTypes";

/** Indices of the words whose lower-cased text contains the trimmed, lower-cased query. */
export function findMatches(words: readonly Word[], query: string): number[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  const matches: number[] = [];
  for (let i = 0; i < words.length; i++) {
    if (String(words[i].word).toLowerCase().includes(needle)) matches.push(i);
  }
  return matches;
}

/** The stored position clamped to the last match (0 with no matches). */
export function shownMatchPosition(current: number, count: number): number {
  return count === 0 ? 0 : Math.min(Math.max(current, 0), count - 1);
}

/** One step forward or back from the shown position, wrapping at both ends. */
export function stepMatchPosition(current: number, count: number, delta: 1 | -1): number {
  if (count === 0) return 0;
  return (shownMatchPosition(current, count) + delta + count) % count;
}

export function matchCounterText(current: number, count: number): string {
  return count === 0 ? "0/0" : `${shownMatchPosition(current, count) + 1}/${count}`;
}

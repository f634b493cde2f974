// Finding text in the transcript: a query matches single words, never across two.

import type { Word } from "../../../core/documentTypes";

const EDGE_PUNCTUATION = /^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu;

/** A word as find compares it whole: lower-cased, without the punctuation around it ("Then," → "then"). */
const bareWord = (text: string) => text.toLowerCase().replace(EDGE_PUNCTUATION, "");

/**
 * Indices of the matching words for the trimmed query, letter case aside. Whole words by
 * default: "the" finds "The" and "the," but not "they" or "then". With `partOfWords` a word
 * matches when it contains the query anywhere.
 */
export function findMatches(words: readonly Word[], query: string, partOfWords = false): number[] {
  const needle = partOfWords ? query.trim().toLowerCase() : bareWord(query.trim());
  if (needle === "") return [];
  const matches: number[] = [];
  for (let i = 0; i < words.length; i++) {
    const text = String(words[i].word);
    if (partOfWords ? text.toLowerCase().includes(needle) : bareWord(text) === needle) matches.push(i);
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

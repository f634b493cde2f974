// The time span a selection of words stands for, and the range between the mark points:
// the two sources every "add a zone" control takes its range from.

import { warnAssertion } from "../assertions";
import type { TimeRange, Word } from "../documentTypes";
import { hasMinimumLength } from "./zoneRules";

const namesWord = (words: readonly Word[], index: number) =>
  Number.isInteger(index) && index >= 0 && index < words.length;

/**
 * The span of a selection: from the start of its lowest-indexed word to the end of its
 * highest-indexed one, covering the words between them too. Null when the selection is
 * empty or its lowest or highest index names no word (a selection left over from another
 * word list). Given a check name, each such end is written as a consistency warning
 * "{check}: sorted[0] out of bounds" or "{check}: sorted[last] out of bounds".
 */
export function selectionSpan(
  words: readonly Word[],
  selection: readonly number[],
  check?: string,
): TimeRange | null {
  if (selection.length === 0) return null;
  let lowest = Infinity;
  let highest = -Infinity;
  for (const index of selection) {
    if (index < lowest) lowest = index;
    if (index > highest) highest = index;
  }
  const first = namesWord(words, lowest) ? words[lowest] : undefined;
  const last = namesWord(words, highest) ? words[highest] : undefined;
  if (check !== undefined && !first) warnAssertion(`${check}: sorted[0] out of bounds`);
  if (check !== undefined && !last) warnAssertion(`${check}: sorted[last] out of bounds`);
  return first && last ? { start: first.start, end: last.end } : null;
}

/** The selected indices that name words, in the selection's order. */
export function indicesNamingWords(words: readonly Word[], selection: readonly number[]): number[] {
  return selection.filter((index) => namesWord(words, index));
}

/**
 * The range between the two mark points, earlier first, when both are set; `long` says
 * whether it is long enough for a zone. Null while either point is unset.
 */
export function markedRange(
  markIn: number | null,
  markOut: number | null,
): (TimeRange & { long: boolean }) | null {
  if (markIn === null || markOut === null) return null;
  const start = Math.min(markIn, markOut);
  const end = Math.max(markIn, markOut);
  return { start, end, long: hasMinimumLength(start, end) };
}

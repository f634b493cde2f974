// How presses and drags over words change the selection. Selections are built in
// ascending order.

import { warnAssertion } from "../../core/assertions";
import type { TimeRange, Word } from "../../core/documentTypes";

/** Every index from the lower to the higher of the two, ascending. */
export function indexRange(a: number, b: number): number[] {
  const first = Math.min(a, b);
  const last = Math.max(a, b);
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

/** Shift+press: from the lowest selected index to the pressed word; just the word when nothing is selected. */
export function shiftPressSelection(selection: readonly number[], pressed: number): number[] {
  if (selection.length === 0) return [pressed];
  let lowest = selection[0];
  for (const index of selection) if (index < lowest) lowest = index;
  return indexRange(lowest, pressed);
}

export function sortedIndices(indices: readonly number[]): number[] {
  return [...indices].sort((a, b) => a - b);
}

/**
 * The span of the selected words for the selection bar's Cut button: from the start of
 * the lowest selected word to the end of the highest. Null, with a warning, when either
 * end names no word.
 */
export function selectionSpanForCut(words: readonly Word[], selection: readonly number[]): TimeRange | null {
  if (selection.length === 0) return null;
  const sorted = sortedIndices(selection);
  const first = words[sorted[0]];
  const last = words[sorted[sorted.length - 1]];
  if (!first) warnAssertion("cutSelectedWords: sorted[0] out of bounds");
  if (!last) warnAssertion("cutSelectedWords: sorted[last] out of bounds");
  return first && last ? { start: first.start, end: last.end } : null;
}

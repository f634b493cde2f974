// How presses and drags over words change the selection. Selections are built in
// ascending order.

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

// How a list changed between two versions of the document, told by identity: the store
// never changes a record in place, so every record that is the same object is unchanged.
// The document worker keeps its own copy of the document up to date with these changes,
// which for an edit are a few records, not the whole transcript.

/** Replace `deleteCount` items from `start` with `items`. */
export interface ListChange {
  start: number;
  deleteCount: number;
  items: unknown[];
}

/**
 * The one run of items between the unchanged beginning and the unchanged end, or null
 * when the lists hold the same items. O(n) identity comparisons.
 */
export function listChange(previous: readonly unknown[], next: readonly unknown[]): ListChange | null {
  const shorter = Math.min(previous.length, next.length);
  let start = 0;
  while (start < shorter && previous[start] === next[start]) start++;
  if (start === previous.length && start === next.length) return null;
  let previousEnd = previous.length;
  let nextEnd = next.length;
  while (previousEnd > start && nextEnd > start && previous[previousEnd - 1] === next[nextEnd - 1]) {
    previousEnd--;
    nextEnd--;
  }
  return { start, deleteCount: previousEnd - start, items: next.slice(start, nextEnd) };
}

/** The records an item brings into a message: itself, and a segment its words. */
export function recordCount(item: unknown): number {
  const words = typeof item === "object" && item !== null ? (item as { words?: unknown }).words : undefined;
  return 1 + (Array.isArray(words) ? words.length : 0);
}

/**
 * Splits a change into changes of at most `maxRecords` records each (an item bigger than
 * that goes alone), applied one after the other: the first removes what the change
 * removes, the others insert after it.
 */
export function splitChange(change: ListChange, maxRecords: number): ListChange[] {
  const parts: ListChange[] = [];
  let first = 0;
  let records = 0;
  const close = (end: number) => {
    parts.push({
      start: change.start + first,
      deleteCount: parts.length === 0 ? change.deleteCount : 0,
      items: change.items.slice(first, end),
    });
    first = end;
    records = 0;
  };
  change.items.forEach((item, index) => {
    const count = recordCount(item);
    if (index > first && records + count > maxRecords) close(index);
    records += count;
  });
  if (parts.length === 0 || first < change.items.length) close(change.items.length);
  return parts;
}

/** Applies a change to a list the caller owns. */
export function applyChange(list: unknown[], change: ListChange): void {
  list.splice(change.start, change.deleteCount, ...change.items);
}

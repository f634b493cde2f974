// Which segments the transcript list builds: those within a margin of pixels around the
// visible part, rather than a fixed number of extra items.

export const BUILD_MARGIN_PX = 200;

/** The virtualiser's visible range of items (its `Range`, as far as the rule reads it). */
export interface VisibleRange {
  startIndex: number;
  endIndex: number;
  count: number;
}

export interface ItemExtent {
  start: number;
  end: number;
}

/**
 * The items to build: the virtualiser's visible range joined with every item that
 * reaches into the view or the margin above or below it. Items are in list order.
 */
export function indexesWithinMargin(
  range: VisibleRange,
  items: readonly ItemExtent[],
  viewTop: number,
  viewHeight: number,
  margin = BUILD_MARGIN_PX,
): number[] {
  const count = Math.min(range.count, items.length);
  if (count === 0) return [];
  const top = viewTop - margin;
  const bottom = viewTop + viewHeight + margin;
  let first = Math.min(range.startIndex, count - 1);
  let last = Math.min(range.endIndex, count - 1);
  let low = 0;
  let high = count - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (items[mid].end > top) {
      first = Math.min(first, mid);
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  low = 0;
  high = count - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (items[mid].start < bottom) {
      last = Math.max(last, mid);
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

/** Index of the segment holding a word: segments are in word order by their first index. */
export function segmentIndexOfWord(segmentStarts: readonly number[], wordIndex: number): number {
  let low = 0;
  let high = segmentStarts.length - 1;
  let found = -1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (segmentStarts[mid] <= wordIndex) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return found;
}

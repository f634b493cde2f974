// The stretches of the source media an export keeps.

import type { KeepSegment, TimeRange, Word } from "../documentTypes";
import { coveredWordFlags } from "./coveredWords";

/**
 * Runs of words not covered by a cut, each from its first word's start to its last
 * word's end (the silence around a deleted stretch goes with it), then with every cut's
 * span taken out. With no words the whole media, 0..duration, is the starting run.
 */
export function getKeepSegments(
  words: readonly Word[],
  cuts: readonly TimeRange[],
  duration: number,
): KeepSegment[] {
  const runs = words.length === 0 ? [{ start: 0, end: duration }] : runsOfKeptWords(words, cuts);
  return subtractRanges(runs, cuts);
}

function runsOfKeptWords(words: readonly Word[], cuts: readonly TimeRange[]): KeepSegment[] {
  const deleted = coveredWordFlags(words, cuts);
  const runs: KeepSegment[] = [];
  let runStart: number | null = null;
  for (let i = 0; i < words.length; i++) {
    if (!deleted[i]) {
      if (runStart === null) runStart = words[i].start;
    } else if (runStart !== null) {
      runs.push({ start: runStart, end: words[i - 1].end });
      runStart = null;
    }
  }
  if (runStart !== null) runs.push({ start: runStart, end: words[words.length - 1].end });
  return runs;
}

/** Sorted, non-overlapping union of the ranges; ranges ending before they start are left out. */
export function mergeRanges(ranges: readonly TimeRange[]): TimeRange[] {
  const sorted = ranges.filter((r) => r.end >= r.start).sort((a, b) => a.start - b.start);
  const merged: TimeRange[] = [];
  for (const range of sorted) {
    const last = merged[merged.length - 1];
    if (last && range.start <= last.end) {
      if (range.end > last.end) merged[merged.length - 1] = { start: last.start, end: range.end };
    } else {
      merged.push({ start: range.start, end: range.end });
    }
  }
  return merged;
}

/**
 * Each segment overlapping a cut is replaced by its parts before and after the cut;
 * parts of zero or negative length are dropped. Taking out the union of the cuts gives
 * the same result as taking them out one by one, in O((s + m) log m).
 */
export function subtractRanges(segments: readonly KeepSegment[], cuts: readonly TimeRange[]): KeepSegment[] {
  const union = mergeRanges(cuts);
  if (union.length === 0) return segments.map((s) => ({ start: s.start, end: s.end }));
  const ends = Float64Array.from(union, (cut) => cut.end);
  const result: KeepSegment[] = [];
  for (const segment of segments) {
    let i = firstIndexAbove(ends, segment.start);
    if (i >= union.length || union[i].start >= segment.end) {
      result.push({ start: segment.start, end: segment.end });
      continue;
    }
    let cursor = segment.start;
    for (; i < union.length && union[i].start < segment.end; i++) {
      if (union[i].start > cursor) result.push({ start: cursor, end: union[i].start });
      cursor = Math.max(cursor, union[i].end);
    }
    if (segment.end > cursor) result.push({ start: cursor, end: segment.end });
  }
  return result;
}

/** Index of the first value > limit in an ascending array (its length when none is). */
function firstIndexAbove(values: Float64Array, limit: number): number {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (values[mid] <= limit) low = mid + 1;
    else high = mid;
  }
  return low;
}

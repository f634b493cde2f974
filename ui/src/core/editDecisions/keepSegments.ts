// The stretches of the source media an export keeps.

import type { KeepSegment, TimeRange, Word } from "../documentTypes";
import { coveredWordFlags } from "./coveredWords";
import { quietestTime, type SoundEnvelope } from "./quietPoints";

/**
 * The kept stretches: everything from 0 to the media's end except the deleted words with
 * the pauses on both sides of each deleted stretch, and except every cut's span. A run of
 * kept words reaches from its first word's start to its last word's end; the stretch
 * before the first word and the one after the last word belong to the media, not to a
 * pause, so they stay unless a cut covers them. The media ends at `duration`, or at the
 * last word's end while the duration is not known (0) or shorter.
 *
 * With the recording's sound envelope, each end of a run at a deleted stretch moves to the
 * quietest moment within 150 ms of its word boundary, never past the middle of the word on
 * either side; cuts the user placed by time stay where they are.
 *
 * Every view of the edit reads this one list: the export, the player's preview, the
 * adjusted timeline, subtitles on the edited video, chapters and timeline files.
 */
export function getKeepSegments(
  words: readonly Word[],
  cuts: readonly TimeRange[],
  duration: number,
  envelope: SoundEnvelope | null = null,
): KeepSegment[] {
  return subtractRanges(runsOfKeptMedia(words, cuts, duration, envelope), cuts);
}

const middle = (word: Word) => (word.start + word.end) / 2;

/**
 * The media from 0 to its end in runs broken at each deleted stretch of words. The lead-in
 * and the tail count as kept neighbours: a deleted first word takes the pause after it,
 * not the lead-in before it, and a deleted last word the pause before it, not the tail.
 */
function runsOfKeptMedia(
  words: readonly Word[],
  cuts: readonly TimeRange[],
  duration: number,
  envelope: SoundEnvelope | null,
): KeepSegment[] {
  const lastEnd = words.length > 0 ? words[words.length - 1].end : 0;
  const mediaEnd = Math.max(duration, lastEnd);
  const deleted = coveredWordFlags(words, cuts);
  const snap = (time: number, low: number, high: number) =>
    envelope ? quietestTime(envelope, time, low, high) : time;
  const runs: KeepSegment[] = [];
  const close = (start: number, end: number) => {
    if (end > start) runs.push({ start, end });
  };
  let runStart: number | null = 0;
  let keptEnd = words.length > 0 ? words[0].start : mediaEnd;
  for (let i = 0; i < words.length; i++) {
    if (!deleted[i]) {
      if (runStart === null) runStart = snap(words[i].start, middle(words[i - 1]), middle(words[i]));
      keptEnd = words[i].end;
    } else if (runStart !== null) {
      const low = i > 0 ? middle(words[i - 1]) : 0;
      close(runStart, snap(keptEnd, low, middle(words[i])));
      runStart = null;
    }
  }
  const tailStart =
    runStart ?? (words.length > 0 ? snap(lastEnd, middle(words[words.length - 1]), mediaEnd) : 0);
  close(tailStart, mediaEnd);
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

/**
 * Where playback goes on from `time` so that only kept stretches are heard: the time
 * itself inside a keep segment (its start included, its end not), else the start of the
 * next one, else the media's end. Binary search over segments in time order: O(log s),
 * light enough for every displayed frame.
 */
export function keptTimeFrom(time: number, segments: readonly KeepSegment[], mediaEnd: number): number {
  let low = 0;
  let high = segments.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (segments[mid].end <= time) low = mid + 1;
    else high = mid;
  }
  if (low < segments.length) return Math.max(time, segments[low].start);
  return Math.max(time, mediaEnd);
}

/** The stretches of 0..total that no keep segment holds, in time order: what the export drops. */
export function droppedStretches(segments: readonly KeepSegment[], total: number): TimeRange[] {
  const dropped: TimeRange[] = [];
  let cursor = 0;
  for (const segment of segments) {
    if (segment.start > cursor) dropped.push({ start: cursor, end: Math.min(segment.start, total) });
    cursor = Math.max(cursor, segment.end);
    if (cursor >= total) break;
  }
  if (total > cursor) dropped.push({ start: cursor, end: total });
  return dropped.filter((stretch) => stretch.end > stretch.start);
}

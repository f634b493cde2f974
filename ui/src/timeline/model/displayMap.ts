// The mapping between source time (seconds of the media file) and display time (seconds
// along the drawn timeline). In the adjusted view every stretch the export drops is
// squeezed to a sliver of at most CUT_SLIVER_SECONDS, so the timeline previews the output
// without its gaps; otherwise the map is one "keep" segment and both times are equal.

import type { TimeRange } from "../../core/documentTypes";
import { mergeRanges } from "../../core/editDecisions/keepSegments";

/** Display length of a cut in the adjusted view, when the cut is longer than this. */
export const CUT_SLIVER_SECONDS = 0.08;

/** Interpolation never divides by a length below this (seconds). */
const MIN_SEGMENT_LENGTH = 1e-6;

export interface DisplaySegment {
  kind: "keep" | "cut";
  sourceStart: number;
  sourceEnd: number;
  displayStart: number;
  displayEnd: number;
}

export interface DisplayMap {
  /** In time order, contiguous on both axes, both starting at 0. */
  segments: DisplaySegment[];
  /** The display end of the last segment; 0 without segments. */
  displayDuration: number;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/**
 * Cuts clamped into [0, total], empty ones dropped, sorted by start, and overlapping or
 * touching ones merged into one.
 */
export function mergeCutRanges(cuts: readonly TimeRange[], total: number): TimeRange[] {
  const clamped = cuts
    .map((cut) => ({ start: clamp(cut.start, 0, total), end: clamp(cut.end, 0, total) }))
    .filter((cut) => cut.end > cut.start);
  return mergeRanges(clamped);
}

/** The map for a source of `total` seconds; pass no cuts for the plain source-time view. */
export function buildDisplayMap(total: number, cuts: readonly TimeRange[]): DisplayMap {
  if (!(total > 0)) return { segments: [], displayDuration: 0 };
  const segments: DisplaySegment[] = [];
  let source = 0;
  let display = 0;
  const push = (kind: DisplaySegment["kind"], sourceEnd: number, displayLength: number) => {
    segments.push({
      kind,
      sourceStart: source,
      sourceEnd,
      displayStart: display,
      displayEnd: display + displayLength,
    });
    source = sourceEnd;
    display += displayLength;
  };
  for (const cut of mergeCutRanges(cuts, total)) {
    if (cut.start > source) push("keep", cut.start, cut.start - source);
    push("cut", cut.end, Math.min(cut.end - cut.start, CUT_SLIVER_SECONDS));
  }
  if (total > source) push("keep", total, total - source);
  return { segments, displayDuration: display };
}

/** The display time of the "keep" segments: in the adjusted view, the output's length. */
export function keptDisplayLength(map: DisplayMap): number {
  let length = 0;
  for (const s of map.segments) if (s.kind === "keep") length += s.displayEnd - s.displayStart;
  return length;
}

/** Index of the first segment whose end (on the axis `end` reads) is at or after `t`, else the last. */
function segmentAt(
  segments: readonly DisplaySegment[],
  t: number,
  end: (s: DisplaySegment) => number,
): number {
  // Segment ends rise strictly on both axes, so a binary search finds the first one.
  let low = 0;
  let high = segments.length - 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (end(segments[mid]) >= t) high = mid;
    else low = mid + 1;
  }
  return low;
}

const sourceEndOf = (segment: DisplaySegment) => segment.sourceEnd;
const displayEndOf = (segment: DisplaySegment) => segment.displayEnd;

/** Display time of source time `t`; a time inside a cut lands proportionally in its sliver. */
export function sourceToDisplay(t: number, segments: readonly DisplaySegment[], total: number): number {
  const time = clamp(t, 0, total);
  if (segments.length === 0) return time;
  const s = segments[segmentAt(segments, time, sourceEndOf)];
  const length = Math.max(s.sourceEnd - s.sourceStart, MIN_SEGMENT_LENGTH);
  return s.displayStart + ((time - s.sourceStart) / length) * (s.displayEnd - s.displayStart);
}

/** Source time of display time `d`. */
export function displayToSource(
  d: number,
  segments: readonly DisplaySegment[],
  displayTotal: number,
  sourceTotal: number,
): number {
  if (segments.length === 0) return clamp(d, 0, sourceTotal);
  const time = clamp(d, 0, displayTotal);
  const s = segments[segmentAt(segments, time, displayEndOf)];
  const length = Math.max(s.displayEnd - s.displayStart, MIN_SEGMENT_LENGTH);
  return s.sourceStart + ((time - s.displayStart) / length) * (s.sourceEnd - s.sourceStart);
}

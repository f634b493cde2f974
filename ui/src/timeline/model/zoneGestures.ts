// Where a zone's bounds go while the pointer drags an edge or its body, and which range
// a creation drag makes. All times are source seconds; deltas are measured in source
// time, so in the adjusted view an edge dragged across a squeezed cut jumps its length.

import { hasMinimumLength } from "../../core/editDecisions/zoneRules";
import type { TimeRange } from "../../core/documentTypes";

/** A resize never makes a zone shorter than this (seconds). */
export const MIN_RESIZED_LENGTH = 0.05;

export type ZoneEdge = "start" | "end";

/**
 * Bounds after dragging one edge by `delta` from the bounds at the press: the start
 * stays ≥ 0 and 0.05 s before the end; the end stays 0.05 s after the start and within
 * the media's duration. Null when no valid zone results (duration unknown, say).
 */
export function resizedBounds(
  edge: ZoneEdge,
  atPress: TimeRange,
  delta: number,
  duration: number,
): TimeRange | null {
  const { start: s0, end: e0 } = atPress;
  const bounds =
    edge === "start"
      ? { start: Math.max(0, Math.min(e0 - MIN_RESIZED_LENGTH, s0 + delta)), end: e0 }
      : { start: s0, end: Math.min(duration, Math.max(s0 + MIN_RESIZED_LENGTH, e0 + delta)) };
  return bounds.start < bounds.end ? bounds : null;
}

/** Bounds after dragging the body by `delta`: the length is kept, the start clamped into [0, duration − length]. */
export function movedBounds(atPress: TimeRange, delta: number, duration: number): TimeRange {
  const length = atPress.end - atPress.start;
  const start = Math.min(Math.max(0, atPress.start + delta), Math.max(0, duration - length));
  return { start, end: start + length };
}

/** The zone a creation drag from `anchor` to `current` makes, either way round; null when too short. */
export function createdRange(anchor: number, current: number): TimeRange | null {
  const start = Math.min(anchor, current);
  const end = Math.max(anchor, current);
  return hasMinimumLength(start, end) ? { start, end } : null;
}

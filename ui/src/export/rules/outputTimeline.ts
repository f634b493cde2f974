// Where the source's moments land in the exported file: the keep segments are laid end
// to end and each stretch inside a speed zone is played faster or slower. Subtitles for
// the edited video are timed with this map.

import type { KeepSegment, SpeedRange } from "../../core/documentTypes";
import { mergeRanges } from "../../core/editDecisions";

/** A stretch of one keep segment played at one speed, and where it starts on the output. */
export interface OutputPiece {
  segment: number;
  start: number;
  end: number;
  speed: number;
  outStart: number;
}

/** A word as heard on the output: the keep segment it belongs to and its output times. */
export interface PlacedSpan {
  segment: number;
  start: number;
  end: number;
}

interface SpeedStretch {
  start: number;
  end: number;
  speed: number;
}

/**
 * The speed along the source as stretches of constant speed (1 outside them). Where zones
 * overlap, the first zone in the list holding a time sets its speed, as playback does, so
 * the file plays as the user previewed it. O(z²) in the number of zones.
 */
export function speedStretches(zones: readonly SpeedRange[]): SpeedStretch[] {
  const usable = zones.filter((z) => z.end > z.start && Number.isFinite(z.speed) && z.speed > 0);
  const bounds = [...new Set(usable.flatMap((z) => [z.start, z.end]))].sort((a, b) => a - b);
  const stretches: SpeedStretch[] = [];
  for (let i = 0; i + 1 < bounds.length; i++) {
    const [start, end] = [bounds[i], bounds[i + 1]];
    const speed = usable.find((z) => z.start <= start && end <= z.end)?.speed ?? 1;
    const last = stretches[stretches.length - 1];
    if (speed === 1) continue;
    if (last && last.end === start && last.speed === speed) last.end = end;
    else stretches.push({ start, end, speed });
  }
  return stretches;
}

/**
 * The output timeline of the keep segments. Overlapping or touching keep segments are
 * joined first, as the renderer joins them: the output never repeats a stretch of source.
 */
export function buildOutputTimeline(
  keepSegments: readonly KeepSegment[],
  speedZones: readonly SpeedRange[],
): OutputPiece[] {
  const segments = mergeRanges(keepSegments).filter((s) => s.end > s.start);
  const stretches = speedStretches(speedZones);
  const pieces: OutputPiece[] = [];
  let outTime = 0;
  let next = 0;
  segments.forEach((segment, index) => {
    let cursor = segment.start;
    while (next < stretches.length && stretches[next].end <= cursor) next++;
    while (cursor < segment.end) {
      const stretch = stretches[next];
      let end = segment.end;
      let speed = 1;
      if (stretch && stretch.start <= cursor) {
        end = Math.min(end, stretch.end);
        speed = stretch.speed;
      } else if (stretch) {
        end = Math.min(end, stretch.start);
      }
      pieces.push({ segment: index, start: cursor, end, speed, outStart: outTime });
      outTime += (end - cursor) / speed;
      cursor = end;
      if (stretch && stretch.end <= cursor) next++;
    }
  });
  return pieces;
}

/** The output's length: the kept stretches after their speed changes. */
export function outputDuration(pieces: readonly OutputPiece[]): number {
  const last = pieces[pieces.length - 1];
  return last ? last.outStart + (last.end - last.start) / last.speed : 0;
}

function toOutput(piece: OutputPiece, time: number): number {
  return piece.outStart + (time - piece.start) / piece.speed;
}

/**
 * Where a source span is heard: null when no part of it is kept. A span that straddles a
 * cut belongs to the keep segment holding most of it and is clipped to that segment, so
 * subtitles built from it never run across a cut.
 */
export function placeOnOutput(pieces: readonly OutputPiece[], start: number, end: number): PlacedSpan | null {
  const overlapBySegment = new Map<number, { first: OutputPiece; last: OutputPiece; length: number }>();
  for (let i = firstPieceEndingAfter(pieces, start); i < pieces.length; i++) {
    const piece = pieces[i];
    if (piece.start > end || (piece.start === end && start !== end)) break;
    const low = Math.max(start, piece.start);
    const high = Math.min(end, piece.end);
    const holdsPoint = start === end && piece.start <= start && start < piece.end;
    if (high <= low && !holdsPoint) continue;
    const found = overlapBySegment.get(piece.segment);
    if (found) {
      found.last = piece;
      found.length += high - low;
    } else {
      overlapBySegment.set(piece.segment, { first: piece, last: piece, length: high - low });
    }
  }
  let best: { segment: number; first: OutputPiece; last: OutputPiece; length: number } | null = null;
  for (const [segment, overlap] of overlapBySegment) {
    if (!best || overlap.length > best.length) best = { segment, ...overlap };
  }
  if (!best) return null;
  return {
    segment: best.segment,
    start: toOutput(best.first, Math.max(start, best.first.start)),
    end: toOutput(best.last, Math.min(end, best.last.end)),
  };
}

function firstPieceEndingAfter(pieces: readonly OutputPiece[], time: number): number {
  let low = 0;
  let high = pieces.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (pieces[mid].end <= time) low = mid + 1;
    else high = mid;
  }
  return low;
}

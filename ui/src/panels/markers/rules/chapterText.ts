// The chapter list as video sites read it in a description: one "time label" line per
// chapter. Markers sit on the source's time axis, but the copied times must describe the
// exported video, so each is carried onto the output first: the kept stretches before it
// add their length (divided by their speed), removed stretches add nothing.

import type { Chapter, KeepSegment, SpeedRange } from "../../../core/documentTypes";
import { speedAt } from "../../../core/editDecisions";

/**
 * Output times are sums and differences of source times; a chapter meant to start at a
 * whole second can come out a hair below it (74.99999999). Whole seconds are taken after
 * adding this much, far below anything the output can resolve.
 */
const WHOLE_SECOND_TOLERANCE = 1e-6;

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** "MM:SS", or "H:MM:SS" from one hour on; fractions of a second are dropped. */
export function formatChapterTime(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds + WHOLE_SECOND_TOLERANCE) : 0;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = whole % 60;
  return hours > 0
    ? `${hours}:${twoDigits(minutes)}:${twoDigits(rest)}`
    : `${twoDigits(minutes)}:${twoDigits(rest)}`;
}

/** How long the output takes to play the source stretch from `start` to `end`. */
function outputLength(start: number, end: number, speedRanges: readonly SpeedRange[]): number {
  if (end <= start) return 0;
  const bounds = [start, end];
  for (const zone of speedRanges) {
    for (const bound of [zone.start, zone.end]) if (bound > start && bound < end) bounds.push(bound);
  }
  bounds.sort((a, b) => a - b);
  let length = 0;
  for (let i = 1; i < bounds.length; i++) {
    const [low, high] = [bounds[i - 1], bounds[i]];
    if (high > low) length += (high - low) / speedAt((low + high) / 2, speedRanges);
  }
  return length;
}

/**
 * Where a source time is seen in the exported video. A time inside a removed stretch (or
 * before the first kept one) takes the time where the output resumes; a time after the
 * last kept stretch takes the output's end. Costs one pass over the keep segments.
 */
export function outputTimeOf(
  sourceTime: number,
  keepSegments: readonly KeepSegment[],
  speedRanges: readonly SpeedRange[] = [],
): number {
  let time = 0;
  for (const segment of keepSegments) {
    if (sourceTime <= segment.start) break;
    time += outputLength(segment.start, Math.min(sourceTime, segment.end), speedRanges);
  }
  return time;
}

/** One line per chapter, "{time} {label}", joined by line feeds with none at the end. */
export function chapterText(
  chapters: readonly Chapter[],
  keepSegments: readonly KeepSegment[],
  speedRanges: readonly SpeedRange[] = [],
): string {
  return chapters
    .map((chapter) => {
      const time = outputTimeOf(chapter.startTime, keepSegments, speedRanges);
      return `${formatChapterTime(time)} ${chapter.label}`;
    })
    .join("\n");
}

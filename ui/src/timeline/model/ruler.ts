// The time ruler: which tick spacing suits the zoom, where ticks fall, and their labels.
// Ruler times are display times.

const CANDIDATE_STEPS = [0.05, 0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600];
/** Labelled ticks stand at least this far apart (pixels), so labels do not collide. */
const MIN_MAJOR_SPACING = 70;
/** Minor ticks closer than this (pixels) would blur into a band; the ruler then shows majors only. */
const MIN_MINOR_SPACING = 6;

export interface TickSteps {
  major: number;
  minor: number;
}

export function chooseTickSteps(pixelsPerSecond: number): TickSteps {
  let index = CANDIDATE_STEPS.findIndex((step) => step * pixelsPerSecond >= MIN_MAJOR_SPACING);
  if (index < 0) index = CANDIDATE_STEPS.length - 1;
  const major = CANDIDATE_STEPS[index];
  const below = CANDIDATE_STEPS[index - 1];
  const minor = below !== undefined && below * pixelsPerSecond >= MIN_MINOR_SPACING ? below : major;
  return { major, minor };
}

/**
 * Tick times of one step from the step at or before the view start up to one step past
 * its end. Each next time is rounded to 6 decimals so that repeated sums do not drift
 * (0.1 + 0.1 + 0.1 must read 0.3).
 */
export function tickTimes(viewStart: number, span: number, step: number): number[] {
  if (!(step > 0) || !Number.isFinite(viewStart) || !Number.isFinite(span)) return [];
  const times: number[] = [];
  const last = viewStart + span + step;
  for (let t = Math.floor(viewStart / step) * step; t <= last; t = Math.round((t + step) * 1e6) / 1e6) {
    times.push(t);
  }
  return times;
}

/** "12.5s" below a minute; from a minute on minutes, two-digit seconds and tenths truncated ("1:05.3"). */
export function formatRulerTime(t: number): string {
  if (t < 60) return `${t.toFixed(1)}s`;
  const minutes = Math.floor(t / 60);
  // A small nudge keeps 65.3 (held as 65.29999…) from reading as 1:05.2.
  const tenths = Math.floor((t - minutes * 60) * 10 + 1e-6);
  const seconds = Math.floor(tenths / 10);
  return `${minutes}:${String(seconds).padStart(2, "0")}.${tenths % 10}`;
}

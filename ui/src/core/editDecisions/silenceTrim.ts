// Turning detected pauses into cuts.

import type { PauseRange, SilenceTrimSettings, TimeRange } from "../documentTypes";
import { hasMinimumLength } from "./zoneRules";

/**
 * One cut per pause, in pause order: the pause shrunk by the buffers (a negative buffer
 * widens it), kept within 0 and — once known — the media's duration. Pauses that leave
 * less than the minimum zone length, or whose numbers are not finite, give no cut.
 */
export function computeTrimCuts(
  pauses: readonly PauseRange[],
  settings: SilenceTrimSettings,
  duration: number,
): TimeRange[] {
  const pre = settings.preBufferMs / 1000;
  const post = settings.postBufferMs / 1000;
  const limit = duration > 0 ? duration : Infinity;
  const cuts: TimeRange[] = [];
  for (const pause of pauses) {
    const start = Math.max(0, pause.start + pre);
    const end = Math.min(limit, pause.end - post);
    if (Number.isFinite(start) && Number.isFinite(end) && hasMinimumLength(start, end)) {
      cuts.push({ start, end });
    }
  }
  return cuts;
}

// Which zones hold a moment of the recording, as the preview applies them: a zone holds
// its start and not its end, and where speed zones overlap the first listed one wins.

import type { SpeedRange, TimeRange } from "../documentTypes";

const contains = (zone: TimeRange, time: number) => zone.start <= time && time < zone.end;

/** The speed of the first speed zone holding the time; 1 outside them. */
export function speedAt(time: number, speeds: readonly SpeedRange[]): number {
  return speeds.find((zone) => contains(zone, time))?.speed ?? 1;
}

export function isMutedAt(time: number, mutes: readonly TimeRange[]): boolean {
  return mutes.some((zone) => contains(zone, time));
}

// The shuttle: J, K and L step the playback speed down, back to normal and up. It lives
// for the window, apart from the player, which sets the media element's rate from the
// speed zone at the playback position on every frame. To keep both, the shuttle's rate
// multiplies the zone's speed: the player sets the element's rate to
// `playbackRateFor(zoneSpeed)` (zone speed 1 outside speed zones).

import type { SpeedRange } from "../../core/documentTypes";

export const SHUTTLE_MIN = -2;
export const SHUTTLE_MAX = 4;
export const SHUTTLE_STEP = 0.5;
/** The slowest rate "speed-up" plays at. */
export const SHUTTLE_MIN_RATE = 0.25;

let shuttleValue = 1;
let shuttleRate = 1;

/** The value the J/K/L keys step: -2..4, starting at 1; below 0 it steps backwards. */
export function getShuttleValue(): number {
  return shuttleValue;
}

export function setShuttleValue(value: number): void {
  shuttleValue = value;
}

/** The rate factor the shuttle asks for, 1 when it is at rest. */
export function getShuttleRate(): number {
  return shuttleRate;
}

export function setShuttleRate(rate: number): void {
  shuttleRate = rate;
}

export function resetShuttle(): void {
  shuttleValue = 1;
  shuttleRate = 1;
}

/** The media element's rate for a zone speed: the zone's speed times the shuttle's rate. */
export function playbackRateFor(zoneSpeed: number): number {
  return zoneSpeed * shuttleRate;
}

/** The speed of the first speed zone, in list order, holding the time; 1 when none does. */
export function zoneSpeedAt(speedRanges: readonly SpeedRange[], time: number): number {
  for (const zone of speedRanges) if (zone.start <= time && time < zone.end) return zone.speed;
  return 1;
}

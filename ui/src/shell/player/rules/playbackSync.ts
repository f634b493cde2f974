// Previewing the edits while the media plays: cuts are jumped over, mute zones silence
// the sound and speed zones set the rate. Pure rules over the zone lists and a media
// element-like target; they run on every displayed frame, so they scan linearly and
// touch the target only when a value changes.

import type { CutRange, MuteRange, SpeedRange, TimeRange } from "../../../core/documentTypes";

/** Cut jumps made by one sync; a longer chain is continued by the next sync. */
export const MAX_CUT_JUMPS = 10;

export interface PlaybackZones {
  cutRanges: readonly CutRange[];
  muteRanges: readonly MuteRange[];
  speedRanges: readonly SpeedRange[];
}

/** The part of a media element the sync drives. */
export interface PlaybackTarget {
  currentTime: number;
  muted: boolean;
  playbackRate: number;
}

const contains = (zone: TimeRange, time: number) => zone.start <= time && time < zone.end;

/** The time after jumping over the cuts the time lies in, with the number of jumps made. */
export function skipCuts(time: number, cuts: readonly TimeRange[]): { time: number; jumps: number } {
  let result = time;
  let jumps = 0;
  while (jumps < MAX_CUT_JUMPS) {
    const cut = cuts.find((zone) => contains(zone, result));
    if (!cut) break;
    result = cut.end;
    jumps++;
  }
  return { time: result, jumps };
}

/** The speed of the first speed zone holding the time; 1 outside them. */
export function speedAt(time: number, speeds: readonly SpeedRange[]): number {
  return speeds.find((zone) => contains(zone, time))?.speed ?? 1;
}

export function isMutedAt(time: number, mutes: readonly TimeRange[]): boolean {
  return mutes.some((zone) => contains(zone, time));
}

/** The element's rate for a zone's speed; the keyboard's shuttle can scale it. */
export type RateForSpeed = (zoneSpeed: number) => number;
const zoneSpeedOnly: RateForSpeed = (speed) => speed;

/** Brings the target in line with the zones at its position; returns the position to show. */
export function syncPlayback(
  target: PlaybackTarget,
  zones: PlaybackZones,
  rateFor: RateForSpeed = zoneSpeedOnly,
): number {
  const position = target.currentTime;
  const { time, jumps } = skipCuts(position, zones.cutRanges);
  if (jumps > 0 && position !== time) target.currentTime = time;
  const muted = isMutedAt(time, zones.muteRanges);
  if (target.muted !== muted) target.muted = muted;
  const rate = rateFor(speedAt(time, zones.speedRanges));
  if (target.playbackRate !== rate) target.playbackRate = rate;
  return time;
}

/** Moves the target to the time, past any cut there; returns the position reached. */
export function seekPlayback(
  target: PlaybackTarget,
  time: number,
  zones: PlaybackZones,
  rateFor: RateForSpeed = zoneSpeedOnly,
): number {
  const { time: result } = skipCuts(time, zones.cutRanges);
  target.currentTime = result;
  target.playbackRate = rateFor(speedAt(result, zones.speedRanges));
  return result;
}

/** Minutes, a colon and two-digit seconds, fractions dropped; no hours. */
export function formatClock(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, "0")}`;
}

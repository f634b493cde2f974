// Previewing the edits while the media plays: only the keep segments are played (the
// same list the export renders, so what is heard is what is exported), mute zones silence
// the sound and speed zones set the rate. Pure rules over the edit and a media
// element-like target; they run on every displayed frame, so they stay light and touch
// the target only when a value changes.

import type { KeepSegment, MuteRange, SpeedRange } from "../../../core/documentTypes";
import { isMutedAt, keptTimeFrom, speedAt } from "../../../core/editDecisions";

/** What the preview follows: the kept stretches, the media's end and the zones it applies. */
export interface PlaybackEdit {
  keepSegments: readonly KeepSegment[];
  /** Where playback goes after the last keep segment (seconds). */
  duration: number;
  muteRanges: readonly MuteRange[];
  speedRanges: readonly SpeedRange[];
}

/** The edit as the editor store holds it. */
export function playbackEditOf(state: {
  getKeepSegments(): readonly KeepSegment[];
  duration: number;
  muteRanges: readonly MuteRange[];
  speedRanges: readonly SpeedRange[];
}): PlaybackEdit {
  const { duration, muteRanges, speedRanges } = state;
  return { keepSegments: state.getKeepSegments(), duration, muteRanges, speedRanges };
}

/** The part of a media element the sync drives. */
export interface PlaybackTarget {
  currentTime: number;
  muted: boolean;
  playbackRate: number;
}

/** The element's rate for a zone's speed; the keyboard's shuttle can scale it. */
export type RateForSpeed = (zoneSpeed: number) => number;
const zoneSpeedOnly: RateForSpeed = (speed) => speed;

/** Brings the target in line with the zones at its position; returns the position to show. */
export function syncPlayback(
  target: PlaybackTarget,
  zones: PlaybackEdit,
  rateFor: RateForSpeed = zoneSpeedOnly,
): number {
  const position = target.currentTime;
  const time = keptTimeFrom(position, zones.keepSegments, zones.duration);
  if (position !== time) target.currentTime = time;
  const muted = isMutedAt(time, zones.muteRanges);
  if (target.muted !== muted) target.muted = muted;
  const rate = rateFor(speedAt(time, zones.speedRanges));
  if (target.playbackRate !== rate) target.playbackRate = rate;
  return time;
}

/** Moves the target to the time, or on to the next kept stretch; returns the position reached. */
export function seekPlayback(
  target: PlaybackTarget,
  time: number,
  zones: PlaybackEdit,
  rateFor: RateForSpeed = zoneSpeedOnly,
): number {
  const result = keptTimeFrom(time, zones.keepSegments, zones.duration);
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

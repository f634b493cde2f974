// The shuttle: J, K and L step the playback speed down, back to normal and up. One lives
// for each window (the shell makes it), apart from the player, which sets the media
// element's rate from the speed zone at the playback position on every frame. To keep
// both, the shuttle's rate multiplies the zone's speed: the player sets the element's
// rate to `playbackRateFor(zoneSpeed)` (zone speed 1 outside speed zones).

export const SHUTTLE_MIN = -2;
export const SHUTTLE_MAX = 4;
export const SHUTTLE_STEP = 0.5;
/** The slowest rate "speed-up" plays at. */
export const SHUTTLE_MIN_RATE = 0.25;

export interface Shuttle {
  /** The value the J/K/L keys step: -2..4, starting at 1; below 0 it steps backwards. */
  value: number;
  /** The rate factor the shuttle asks for, 1 when it is at rest. */
  rate: number;
  reset(): void;
  /** The media element's rate for a zone speed: the zone's speed times the shuttle's rate. */
  playbackRateFor(zoneSpeed: number): number;
}

export function createShuttle(): Shuttle {
  const shuttle: Shuttle = {
    value: 1,
    rate: 1,
    reset() {
      shuttle.value = 1;
      shuttle.rate = 1;
    },
    playbackRateFor: (zoneSpeed) => zoneSpeed * shuttle.rate,
  };
  return shuttle;
}

// Rules that decide whether a time range may become a zone.

/** Zones shorter than this (seconds) are never created. */
export const MIN_ZONE_LENGTH = 0.01;

/**
 * Times are decimal seconds held in binary floating point: 0.21 − 0.2 comes out as
 * 0.00999999999999998. Without a tolerance a range of exactly 10 ms would be refused
 * at some positions and accepted at others.
 */
const LENGTH_TOLERANCE = 1e-9;

export function hasMinimumLength(start: number, end: number): boolean {
  return end - start >= MIN_ZONE_LENGTH - LENGTH_TOLERANCE;
}

/** A zone read from a file: finite bounds, not before 0, at least the minimum length. */
export function isValidStoredZone(start: unknown, end: unknown): boolean {
  return (
    typeof start === "number" &&
    typeof end === "number" &&
    Number.isFinite(start) &&
    Number.isFinite(end) &&
    start >= 0 &&
    hasMinimumLength(start, end)
  );
}

/** A zone added while editing must also end within the media, whose duration must be known. */
export function isWithinZoneBounds(start: number, end: number, duration: number): boolean {
  return duration > 0 && isValidStoredZone(start, end) && end <= duration;
}

export const MIN_SPEED = 0.25;
export const MAX_SPEED = 4;
export const MIN_GLOBAL_GAIN_DB = -24;
export const MAX_GLOBAL_GAIN_DB = 24;

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function clampSpeed(speed: number): number {
  return clamp(speed, MIN_SPEED, MAX_SPEED);
}

// The toolbar's number fields for new gain and speed zones.

import { clamp, MAX_SPEED, MIN_SPEED } from "../core/editDecisions";

export const MIN_NEW_GAIN_DB = -24;
export const MAX_NEW_GAIN_DB = 24;
export const DEFAULT_NEW_GAIN_DB = 3;
export const DEFAULT_NEW_SPEED = 1.25;

function readNumber(text: string): number {
  return text.trim() === "" ? Number.NaN : Number(text);
}

/** Text that does not read as a number counts as 0 dB; the gain stays within -24..24. */
export function gainFromField(text: string): number {
  const value = readNumber(text);
  return Number.isFinite(value) ? clamp(value, MIN_NEW_GAIN_DB, MAX_NEW_GAIN_DB) : 0;
}

/** Text that does not read as a number, or reads as 0, counts as 1x; the speed stays within 0.25..4. */
export function speedFromField(text: string): number {
  const value = readNumber(text);
  return Number.isFinite(value) && value !== 0 ? clamp(value, MIN_SPEED, MAX_SPEED) : 1;
}

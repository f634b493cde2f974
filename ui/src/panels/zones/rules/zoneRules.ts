// The zone editor's rules apart from its view: the sections a filter shows, the texts of a
// row, what its number fields store and the stretch a preview plays.

import type { CutRange, GainRange, MuteRange, SpeedRange, ZoneKind } from "../../../core/documentTypes";
import { clamp, MAX_GLOBAL_GAIN_DB, MIN_GLOBAL_GAIN_DB } from "../../../core/editDecisions";
import { fieldNumber } from "../../shared/rules/fieldNumber";

export type ZoneFilter = "all" | ZoneKind;

export interface ZoneLists {
  cutRanges: readonly CutRange[];
  muteRanges: readonly MuteRange[];
  gainRanges: readonly GainRange[];
  speedRanges: readonly SpeedRange[];
}

export type AnyZone = CutRange | MuteRange | GainRange | SpeedRange;

export interface ZoneRef {
  kind: ZoneKind;
  id: string;
}

export const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

const LIST_OF: Record<ZoneKind, keyof ZoneLists> = {
  cut: "cutRanges",
  mute: "muteRanges",
  gain: "gainRanges",
  speed: "speedRanges",
};

export function zonesOfKind(lists: ZoneLists, kind: ZoneKind): readonly AnyZone[] {
  return lists[LIST_OF[kind]];
}

export function zoneCount(lists: ZoneLists): number {
  return ZONE_KINDS.reduce((total, kind) => total + zonesOfKind(lists, kind).length, 0);
}

/** The kinds whose sections show: those the filter lets through that hold zones, in kind order. */
export function visibleSections(lists: ZoneLists, filter: ZoneFilter): ZoneKind[] {
  return ZONE_KINDS.filter(
    (kind) => (filter === "all" || filter === kind) && zonesOfKind(lists, kind).length > 0,
  );
}

/** The selection counts only while its zone is still in its kind's list. */
export function liveSelection(lists: ZoneLists, selected: ZoneRef | null): ZoneRef | null {
  if (!selected) return null;
  return zonesOfKind(lists, selected.kind).some((zone) => zone.id === selected.id) ? selected : null;
}

/**
 * Below a minute "12.5s", from a minute on "1:05.3". Tenths are truncated in both forms,
 * so a time never reads later than it is (59.96 s reads 59.9s, not 60.0s).
 */
export function formatZoneTime(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  // The small addition keeps 1.1 (stored as 1.0999…) at 1.1 after truncation.
  const tenths = Math.floor(safe * 10 + 1e-6);
  const wholeSeconds = Math.floor(tenths / 10);
  if (wholeSeconds < 60) return `${wholeSeconds}.${tenths % 10}s`;
  const minutes = Math.floor(wholeSeconds / 60);
  return `${minutes}:${String(wholeSeconds % 60).padStart(2, "0")}.${tenths % 10}`;
}

export function formatZoneSpan(zone: AnyZone): string {
  return `${formatZoneTime(zone.start)} - ${formatZoneTime(zone.end)}`;
}

export function formatGain(gainDb: number): string {
  return `${gainDb > 0 ? "+" : ""}${gainDb.toFixed(1)} dB`;
}

export function formatSpeed(speed: number): string {
  return `${speed.toFixed(2)}x`;
}

export const MIN_PREVIEW_MARGIN = 0;
export const MAX_PREVIEW_MARGIN = 10;

/** Blank or not a number gives 0; the store limits the margin to 0..10. */
export const previewMarginFromField = (text: string) => fieldNumber(text, { fallback: 0 });

/** Blank or not a number gives 0; kept within -24..24 dB. */
export const globalGainFromField = (text: string) =>
  clamp(fieldNumber(text, { fallback: 0 }), MIN_GLOBAL_GAIN_DB, MAX_GLOBAL_GAIN_DB);

/** Blank or not a number gives 0; a zone's gain is not limited. */
export const zoneGainFromField = (text: string) => fieldNumber(text, { fallback: 0 });

/** Blank, zero or not a number gives 1x; the store limits the speed to 0.25..4. */
export const zoneSpeedFromField = (text: string) => fieldNumber(text, { fallback: 1, zeroIsBlank: true });

export interface PreviewWindow {
  start: number;
  stop: number;
}

/**
 * The stretch a preview plays: the zone with the margin on both sides, from 0 at the
 * earliest and to the media's end at the latest. The store's duration counts once known;
 * before that the element's; with neither the stop is not limited.
 */
export function previewWindow(
  zone: { start: number; end: number },
  margin: number,
  storeDuration: number,
  elementDuration: number,
): PreviewWindow {
  const duration = Number.isFinite(storeDuration) && storeDuration > 0 ? storeDuration : elementDuration;
  const start = Math.max(0, zone.start - margin);
  const padded = zone.end + margin;
  const stop = Number.isFinite(duration) && duration > 0 ? Math.min(duration, padded) : padded;
  return { start, stop };
}

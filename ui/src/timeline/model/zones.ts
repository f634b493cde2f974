// The four zone kinds as the timeline sees them: their lists in drawing and hit-test
// order, which kinds are shown, and which zone is selected.

import type { ZoneKind } from "../../core/documentTypes";

/** Drawing and hit-test order: a cut wins over any zone it overlaps. */
export const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

export interface TimelineZone {
  id: string;
  start: number;
  end: number;
}

export type ZoneLists = Readonly<Record<ZoneKind, readonly TimelineZone[]>>;
export type ZoneVisibility = Readonly<Record<ZoneKind, boolean>>;

export const ALL_ZONES_VISIBLE: ZoneVisibility = Object.freeze({
  cut: true,
  mute: true,
  gain: true,
  speed: true,
});

export interface SelectedZone {
  type: ZoneKind;
  id: string;
}

export function isSelected(selected: SelectedZone | null, type: ZoneKind, id: string): boolean {
  return selected !== null && selected.type === type && selected.id === id;
}

export function findZone(zones: ZoneLists, selected: SelectedZone | null): TimelineZone | undefined {
  return selected ? zones[selected.type].find((zone) => zone.id === selected.id) : undefined;
}

/** The kind a creation drag makes: the first mode that is on, in the order cut, mute, gain, speed. */
export function activeMode(modes: Readonly<Record<ZoneKind, boolean>>): ZoneKind | null {
  return ZONE_KINDS.find((kind) => modes[kind]) ?? null;
}

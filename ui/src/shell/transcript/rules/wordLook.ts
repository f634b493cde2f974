// How a word is drawn: which tint, outline and text colour wins when several states apply.

import type { ZoneKind } from "../../../core/documentTypes";

export interface WordState {
  /** The kinds of zone the word belongs to. */
  zones: Readonly<Record<ZoneKind, boolean>>;
  /** The zone mode of a running zone drag whose range holds the word, else null. */
  dragKind: ZoneKind | null;
  match: boolean;
  currentMatch: boolean;
  selected: boolean;
  playing: boolean;
  hovered: boolean;
  lowConfidence: boolean;
  /** Pointed out by another view; shown over every other look. */
  flagged?: boolean;
}

/** When several zone tints apply: cut over speed, speed over mute, mute over gain. */
const ZONE_TINT_ORDER: readonly ZoneKind[] = ["cut", "speed", "mute", "gain"];

export function inAnyZone(zones: Readonly<Record<ZoneKind, boolean>>): boolean {
  return zones.cut || zones.mute || zones.gain || zones.speed;
}

/** The class names of a word's box; CSS gives each look its colours. */
export function wordLookClasses(state: WordState): string {
  const classes = ["word"];
  const zoneTint = ZONE_TINT_ORDER.find((kind) => state.zones[kind]);
  if (state.dragKind) {
    classes.push(`word--drag-${state.dragKind}`);
  } else if (zoneTint) {
    classes.push(`word--zone-${zoneTint}`);
  } else if (state.selected) {
    classes.push("word--selected");
    // The match outline stays visible under the selected look.
    if (state.currentMatch) classes.push("word--outline-current-match");
    else if (state.match) classes.push("word--outline-match");
  } else if (state.hovered) {
    classes.push("word--hovered");
  } else if (state.currentMatch) {
    classes.push("word--current-match");
  } else if (state.playing) {
    classes.push("word--playing");
  } else if (state.match) {
    classes.push("word--match");
  }
  if (state.lowConfidence) classes.push("word--low-confidence");
  if (state.flagged) classes.push("word--flagged");
  return classes.join(" ");
}

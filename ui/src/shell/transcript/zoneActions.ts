// Adding a zone of a given kind over a time span, with the values the shell sets for new
// gain and speed zones. The store's bounds rule applies; refused spans are not reported.

import type { TimeRange, ZoneKind } from "../../core/documentTypes";
import { isWordCovered } from "../../core/editDecisions";
import type { EditorState } from "../../core/editorStore";

export type ZoneModes = Readonly<Record<ZoneKind, boolean>>;

export interface NewZoneValues {
  gainDb: number;
  speed: number;
}

const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

/** The zone mode that is on, if any (the shell keeps at most one on). */
export function activeZoneMode(modes: ZoneModes): ZoneKind | null {
  return ZONE_KINDS.find((kind) => modes[kind]) ?? null;
}

export function addZoneOfKind(
  editor: EditorState,
  kind: ZoneKind,
  start: number,
  end: number,
  values: NewZoneValues,
): void {
  switch (kind) {
    case "cut":
      return editor.addCutRange(start, end);
    case "mute":
      return editor.addMuteRange(start, end);
    case "gain":
      return editor.addGainRange(start, end, values.gainDb);
    case "speed":
      return editor.addSpeedRange(start, end, values.speed);
  }
}

/**
 * Removes, for each kind, the word's zone: the first zone in list order covering it.
 * Looked up in the lists as they are at the press, for this one word.
 */
export function removeWordZones(editor: EditorState, word: TimeRange): void {
  const covering = <T extends TimeRange>(zones: readonly T[]) =>
    zones.find((zone) => isWordCovered(word, zone));
  const cut = covering(editor.cutRanges);
  const mute = covering(editor.muteRanges);
  const gain = covering(editor.gainRanges);
  const speed = covering(editor.speedRanges);
  if (cut) editor.removeCutRange(cut.id);
  if (mute) editor.removeMuteRange(mute.id);
  if (gain) editor.removeGainRange(gain.id);
  if (speed) editor.removeSpeedRange(speed.id);
}

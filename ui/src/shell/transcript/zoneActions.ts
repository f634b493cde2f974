// The zones of the transcript's words: which zone mode a drag makes, and the zones a
// word's "Restore" removes. New zones are added with `actions/zoneEdits.ts`.

import type { TimeRange, ZoneKind } from "../../core/documentTypes";
import { isWordCovered } from "../../core/editDecisions";
import type { EditorState } from "../../core/editorStore";
import type { ZoneModes } from "../shellStore";

const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

/** The zone mode that is on, if any (the shell keeps at most one on). */
export function activeZoneMode(modes: ZoneModes): ZoneKind | null {
  return ZONE_KINDS.find((kind) => modes[kind]) ?? null;
}

/**
 * "Restore": removes, for each kind, the word's zone (the first zone in list order
 * covering it), as one undo step. Looked up in the lists as they are at the press, for
 * this one word.
 */
export function removeWordZones(editor: EditorState, word: TimeRange): void {
  const covering = <T extends TimeRange>(zones: readonly T[]) =>
    zones.find((zone) => isWordCovered(word, zone));
  const cut = covering(editor.cutRanges);
  const mute = covering(editor.muteRanges);
  const gain = covering(editor.gainRanges);
  const speed = covering(editor.speedRanges);
  editor.change({ history: "record", label: "Restore" }, () => {
    if (cut) editor.removeCutRange(cut.id);
    if (mute) editor.removeMuteRange(mute.id);
    if (gain) editor.removeGainRange(gain.id);
    if (speed) editor.removeSpeedRange(speed.id);
  });
}

// The editor store's operation for each zone kind that the timeline changes a zone
// with: its bounds and its removal. (Zones are added through actions/zoneEdits.)

import type { ZoneKind } from "../core/documentTypes";
import type { EditorState } from "../core/editorStore";
import type { ZoneLists } from "./model/zones";

export function zoneLists(state: EditorState): ZoneLists {
  return { cut: state.cutRanges, mute: state.muteRanges, gain: state.gainRanges, speed: state.speedRanges };
}

export function setZoneBounds(
  state: EditorState,
  kind: ZoneKind,
  id: string,
  start: number,
  end: number,
): void {
  if (kind === "cut") state.updateCutRange(id, start, end);
  else if (kind === "mute") state.updateMuteRange(id, start, end);
  else if (kind === "gain") state.updateGainRangeBounds(id, start, end);
  else state.updateSpeedRangeBounds(id, start, end);
}

export function removeZone(state: EditorState, kind: ZoneKind, id: string): void {
  if (kind === "cut") state.removeCutRange(id);
  else if (kind === "mute") state.removeMuteRange(id);
  else if (kind === "gain") state.removeGainRange(id);
  else state.removeSpeedRange(id);
}

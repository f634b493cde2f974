// The editor store's operation that sets a zone's bounds, for each kind. (Zones are added
// through actions/zoneEdits and removed with the zone editor's removeZone.)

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

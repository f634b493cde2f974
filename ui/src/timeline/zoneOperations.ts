// The editor store's operation for each zone kind: create, change bounds, remove.

import type { ZoneKind } from "../core/documentTypes";
import type { EditorState } from "../core/editorStore";
import type { ZoneLists } from "./model/zones";

export interface NewZoneValues {
  /** Gain of zones made in gain mode, dB. */
  gainDb: number;
  /** Speed of zones made in speed mode. */
  speed: number;
}

export function zoneLists(state: EditorState): ZoneLists {
  return { cut: state.cutRanges, mute: state.muteRanges, gain: state.gainRanges, speed: state.speedRanges };
}

export function createZone(
  state: EditorState,
  kind: ZoneKind,
  start: number,
  end: number,
  values: NewZoneValues,
): void {
  if (kind === "cut") state.addCutRange(start, end);
  else if (kind === "mute") state.addMuteRange(start, end);
  else if (kind === "gain") state.addGainRange(start, end, values.gainDb);
  else state.addSpeedRange(start, end, values.speed);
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

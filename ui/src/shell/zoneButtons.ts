// The toolbar's zone buttons: a zone over the mark-in/mark-out range, else over the
// selected words, else the button switches its zone mode.

import type { ZoneKind } from "../core/documentTypes";
import { hasMinimumLength } from "../core/editDecisions";
import type { EditorState } from "../core/editorStore";

export interface NewZoneValues {
  gainDb: number;
  speed: number;
}

export type ZoneButtonOutcome =
  /** Both marks were set: a zone was offered for their range (when long enough) and the marks cleared. */
  | { from: "marks"; rangeAccepted: boolean }
  /** A zone was offered from the first to the last selected word; the selection stays. */
  | { from: "selection" }
  /** Nothing to make a zone from: the caller toggles the zone mode. */
  | { from: "none" };

/** Adds a zone of the kind over the span; the store's bounds rule applies and refusals are not reported. */
export function addZone(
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

/** Runs the first two steps of a zone button on the editor; the mode toggle is the caller's. */
export function applyZoneButton(
  editor: EditorState,
  kind: ZoneKind,
  values: NewZoneValues,
): ZoneButtonOutcome {
  const { markInTime, markOutTime, selectedWordIndices, words } = editor;
  if (markInTime !== null && markOutTime !== null) {
    const start = Math.min(markInTime, markOutTime);
    const end = Math.max(markInTime, markOutTime);
    const rangeAccepted = hasMinimumLength(start, end);
    if (rangeAccepted) addZone(editor, kind, start, end, values);
    editor.clearMarkRange();
    return { from: "marks", rangeAccepted };
  }
  const selected = selectedWordIndices
    .filter((index) => Number.isInteger(index) && index >= 0 && index < words.length)
    .sort((a, b) => a - b);
  if (selected.length > 0) {
    addZone(editor, kind, words[selected[0]].start, words[selected[selected.length - 1]].end, values);
    return { from: "selection" };
  }
  return { from: "none" };
}

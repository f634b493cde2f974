// Adding zones from what the user marked: the one way a zone of any kind is added over a
// time range, over the selected words or over the mark points. The toolbar's zone
// buttons, the "cut" shortcut, the transcript's selection bar and zone drags use them.

import type { TimeRange, ZoneKind } from "../core/documentTypes";
import { indicesNamingWords, markedRange, selectionSpan } from "../core/editDecisions";
import type { EditorState } from "../core/editorStore";

/** The values new gain and speed zones get (the toolbar's fields). */
export interface NewZoneValues {
  gainDb: number;
  speed: number;
}

/** Adds a zone of the kind over the range; the store's bounds rule applies and refusals are not reported. */
export function addZoneOver(
  editor: EditorState,
  kind: ZoneKind,
  range: TimeRange,
  values: NewZoneValues,
): void {
  const { start, end } = range;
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

export interface SelectionZoneOptions {
  /** Leave out selected indices that name no word instead of adding nothing. */
  skipStale?: boolean;
  /** The consistency check's name for warnings about a selection that leaves the words. */
  check?: string;
}

/**
 * Adds a zone from the start of the lowest selected word to the end of the highest and
 * empties the selection, which the zone has used up (left selected, the words invited a
 * second zone on top of the first). False when nothing is selected (with `skipStale`: no selected index
 * names a word), so the caller can fall back to something else.
 */
export function addZoneOverSelection(
  editor: EditorState,
  kind: ZoneKind,
  values: NewZoneValues,
  options: SelectionZoneOptions = {},
): boolean {
  const { words } = editor;
  const selection = options.skipStale
    ? indicesNamingWords(words, editor.selectedWordIndices)
    : editor.selectedWordIndices;
  if (selection.length === 0) return false;
  const span = selectionSpan(words, selection, options.check);
  if (span) addZoneOver(editor, kind, span, values);
  editor.setSelectedWordIndices([]);
  return true;
}

/**
 * When both mark points are set: adds a zone over the range between them if it is long
 * enough, and clears both points either way. Returns whether the range was long enough,
 * or null when the points were not both set (nothing changes then).
 */
export function addZoneOverMarks(editor: EditorState, kind: ZoneKind, values: NewZoneValues): boolean | null {
  const range = markedRange(editor.markInTime, editor.markOutTime);
  if (!range) return null;
  if (range.long) addZoneOver(editor, kind, range, values);
  editor.clearMarkRange();
  return range.long;
}

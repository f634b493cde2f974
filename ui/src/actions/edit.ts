// Editing: the zone buttons of the toolbar and of the transcript's selection bar, the
// "cut" shortcut, undo and redo, and find.

import type { ZoneKind } from "../core/documentTypes";
import { gainButtonLabel, speedButtonLabel } from "./selectionActionLabels";
import type { Action, ActionState } from "./action";
import type { ShellViewState } from "./capabilities";
import { addZoneOverMarks, addZoneOverSelection, type NewZoneValues } from "./zoneEdits";

/** The toolbar's values for new gain and speed zones. */
export const newZoneValues = (shell: ShellViewState): NewZoneValues => ({
  gainDb: shell.newGainDb,
  speed: shell.newSpeed,
});

const hasSelection = ({ editor }: ActionState) => editor.selectedWordIndices.length > 0;

/**
 * A toolbar zone button: a zone over the marked range (opening the zone editor when one
 * was added), else over the selected words, else the button switches its zone mode.
 */
function zoneButton(kind: ZoneKind, label: string, tooltip: string): Action {
  return {
    id: `zone-${kind}`,
    label,
    tooltip,
    active: ({ shell }) => shell.zoneModes[kind],
    perform: ({ editor, shell }) => {
      const view = shell.getState();
      const values = newZoneValues(view);
      const added = addZoneOverMarks(editor.getState(), kind, values);
      if (added !== null) {
        if (added) view.openPanel("zones");
        return;
      }
      if (addZoneOverSelection(editor.getState(), kind, values, { skipStale: true })) return;
      view.toggleZoneMode(kind);
    },
  };
}

/** A button of the transcript's selection bar: a zone over the selected words, which stay selected. */
function selectionZone(
  kind: ZoneKind,
  label: string,
  tooltip: string,
  buttonLabel?: (state: ActionState) => string,
): Action {
  return {
    id: `selection-${kind}`,
    label,
    buttonLabel,
    tooltip,
    enabled: hasSelection,
    perform: ({ editor, shell }) => {
      const check = kind === "cut" ? "cutSelectedWords" : undefined;
      addZoneOverSelection(editor.getState(), kind, newZoneValues(shell.getState()), { check });
    },
  };
}

export const ZONE_BUTTON_ACTIONS: readonly Action[] = [
  zoneButton("cut", "Cut", "Cut selected word range or mark in/out area — removes the segment from output"),
  zoneButton("mute", "Mute", "Mute selected word range or mark in/out area — silences audio, keeps video"),
  zoneButton("gain", "Sound Gain", "Add gain zone from selection or mark in/out — adjust volume up or down"),
  zoneButton("speed", "Speed Adjust", "Add speed zone from selection or mark in/out — change playback speed"),
];

export const SELECTION_ACTIONS: readonly Action[] = [
  selectionZone("cut", "Cut", "Remove this word range from the output"),
  selectionZone("mute", "Mute", "Silence audio for this word range"),
  selectionZone(
    "gain",
    "Gain",
    "Adjust volume for this word range — positive boosts, negative reduces",
    ({ shell }) => gainButtonLabel(shell.newGainDb),
  ),
  selectionZone(
    "speed",
    "Speed",
    "Change playback speed for this word range — lower is slower, higher is faster",
    ({ shell }) => speedButtonLabel(shell.newSpeed),
  ),
];

/** Edit actions with a keyboard shortcut, in the binding table's order. */
export const CUT_ACTION: Action = {
  id: "cut",
  label: "Cut Selection",
  tooltip: "Cut the selected words, else the range between the mark points",
  defaultKeys: { standard: "Delete", leftHand: "X" },
  category: "edit",
  perform: ({ editor, shell }) => {
    const values = newZoneValues(shell.getState());
    if (addZoneOverSelection(editor.getState(), "cut", values)) return;
    addZoneOverMarks(editor.getState(), "cut", values);
  },
};

export const UNDO_ACTIONS: readonly Action[] = [
  {
    id: "undo",
    label: "Undo",
    tooltip: "Take back the last change",
    defaultKeys: { standard: "Ctrl+Z", leftHand: "Ctrl+Z" },
    category: "edit",
    perform: ({ editor }) => editor.getState().undo(),
  },
  {
    id: "redo",
    label: "Redo",
    tooltip: "Make the last undone change again",
    defaultKeys: { standard: "Ctrl+Shift+Z", leftHand: "Ctrl+Shift+Z" },
    category: "edit",
    perform: ({ editor }) => editor.getState().redo(),
  },
];

export const SEARCH_ACTION: Action = {
  id: "search",
  label: "Find in Transcript",
  buttonLabel: "Find",
  tooltip: "Find (Ctrl+F)",
  defaultKeys: { standard: "Ctrl+F", leftHand: "Ctrl+F" },
  category: "edit",
  perform: ({ find }) => find.request(),
};

export const RETRANSCRIBE_ACTION: Action = {
  id: "retranscribe-selection",
  label: "Re-transcribe",
  buttonLabel: ({ shell }) => (shell.retranscribing ? "Re-transcribing..." : "Re-transcribe"),
  tooltip: "Re-run Whisper transcription on this segment",
  enabled: (state) => hasSelection(state) && !state.shell.retranscribing,
  perform: ({ retranscribe }) => retranscribe(),
};

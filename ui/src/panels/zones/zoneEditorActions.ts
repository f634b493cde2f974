// The zone editor's actions: asking to delete the zone selected in the panel (its Delete
// and Backspace keys), and deleting a zone once confirmed.

import type { Action } from "../../actions";
import type { EditorState } from "../../core/editorStore";
import type { ZoneEditorStore } from "./zoneEditorState";
import { liveSelection, type ZoneLists, type ZoneRef } from "./rules/zoneRules";

export const ASK_DELETE_SELECTED_ZONE = "zones-delete-selected";

/** Removes the zone with its kind's operation. */
export function removeZone(editor: EditorState, zone: ZoneRef): void {
  const remove = {
    cut: editor.removeCutRange,
    mute: editor.removeMuteRange,
    gain: editor.removeGainRange,
    speed: editor.removeSpeedRange,
  }[zone.kind];
  remove(zone.id);
}

/**
 * Whether a deletion waits for its answer. A zone removed elsewhere meanwhile takes its
 * question with it (the box is no longer shown), so it no longer counts.
 */
export function confirmationOpen(panel: ZoneEditorStore, lists: ZoneLists): boolean {
  return liveSelection(lists, panel.getState().pendingDelete) !== null;
}

export function createZoneEditorActions(panel: ZoneEditorStore): readonly Action[] {
  return [
    {
      id: ASK_DELETE_SELECTED_ZONE,
      label: "Delete Selected Zone",
      tooltip: "Delete the zone selected in the zone editor",
      enabled: ({ editor }) => {
        return !confirmationOpen(panel, editor) && liveSelection(editor, panel.getState().selected) !== null;
      },
      perform: () => panel.getState().set({ pendingDelete: panel.getState().selected }),
    },
  ];
}

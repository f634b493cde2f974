// The zone editor's actions: asking to delete the zone selected in the panel (its Delete
// and Backspace keys), and deleting a zone once confirmed.

import type { Action } from "../../actions";
import type { EditorState } from "../../core/editorStore";
import type { ZoneEditorStore } from "./zoneEditorState";
import { liveSelection, type ZoneRef } from "./zoneRules";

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

export function createZoneEditorActions(panel: ZoneEditorStore): readonly Action[] {
  return [
    {
      id: ASK_DELETE_SELECTED_ZONE,
      label: "Delete Selected Zone",
      tooltip: "Delete the zone selected in the zone editor",
      enabled: ({ editor }) => {
        const { selected, pendingDelete } = panel.getState();
        return pendingDelete === null && liveSelection(editor, selected) !== null;
      },
      perform: () => panel.getState().set({ pendingDelete: panel.getState().selected }),
    },
  ];
}

// The timeline's keyboard actions, registered while the timeline is shown, and the key
// listener that runs them. The listener hears the whole window ahead of the shortcut
// handler: Escape drops the selection and ends a resize (and is left to others too);
// Delete or Backspace with a zone selected is taken from every other listener (Delete is
// also the "cut" shortcut) and asks before removing the zone. Keys aimed at form fields
// are left alone. The keys are fixed, not shortcuts of the binding table.

import type { Action } from "../actions/action";
import type { ActionRegistry } from "../actions/registry";
import type { EditorState } from "../core/editorStore";
import { removeZone } from "../panels/zones/zoneEditorActions";
import { isFormFieldTarget } from "../shell/keyboard/formFields";
import { findZone, type SelectedZone } from "./model/zones";
import type { TimelineViewStore } from "./timelineViewStore";
import { zoneLists } from "./zoneOperations";

export const CLEAR_ZONE_SELECTION = "timeline-clear-zone-selection";
export const DELETE_SELECTED_ZONE = "timeline-delete-selected-zone";
export const DELETE_ZONE_QUESTION = "Delete this zone?";

export interface TimelineActionDeps {
  view: TimelineViewStore;
  /** Ends a running resize (the bounds reached stay) and clears the selection. */
  escape(): void;
  /** Asks "Delete this zone?" about the zone; resolves true for yes. */
  confirmDelete(zone: SelectedZone): Promise<boolean>;
}

export function timelineActions({ view, escape, confirmDelete }: TimelineActionDeps): Action[] {
  const selectedZone = (editor: EditorState) => {
    const selected = view.getState().selected;
    return selected && findZone(zoneLists(editor), selected) ? selected : null;
  };
  // While the question is open, Delete is still taken (nothing else may act on it) but
  // does not ask a second time.
  let asking = false;
  return [
    {
      id: CLEAR_ZONE_SELECTION,
      label: "Clear Zone Selection",
      tooltip: "Clear the zone selected on the timeline and stop resizing it",
      perform: () => escape(),
    },
    {
      id: DELETE_SELECTED_ZONE,
      label: "Delete Zone",
      tooltip: "Delete the zone selected on the timeline, after confirming",
      enabled: ({ editor }) => selectedZone(editor) !== null,
      perform: async ({ editor }) => {
        const selected = selectedZone(editor.getState());
        if (!selected || asking) return;
        asking = true;
        const yes = await confirmDelete(selected).finally(() => {
          asking = false;
        });
        if (!yes) return;
        removeZone(editor.getState(), { kind: selected.type, id: selected.id });
        const still = view.getState().selected;
        if (still?.type === selected.type && still.id === selected.id) view.getState().select(null);
      },
    },
  ];
}

/** Listens for the timeline's keys on the target (the window); returns the removal. */
export function installTimelineKeys(actions: ActionRegistry, target: EventTarget = window): () => void {
  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isFormFieldTarget(event.target)) return;
    if (event.key === "Escape") {
      actions.run(CLEAR_ZONE_SELECTION);
    } else if (
      (event.key === "Delete" || event.key === "Backspace") &&
      actions.isEnabled(DELETE_SELECTED_ZONE)
    ) {
      event.preventDefault();
      event.stopImmediatePropagation();
      actions.run(DELETE_SELECTED_ZONE);
    }
  };
  target.addEventListener("keydown", onKeyDown, { capture: true });
  return () => target.removeEventListener("keydown", onKeyDown, { capture: true });
}

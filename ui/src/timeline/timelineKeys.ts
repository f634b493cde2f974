// The timeline's keys, heard on the whole window ahead of the shortcut handler: Escape
// drops the selection and ends a resize; Delete or Backspace with a zone selected is
// taken away from every other listener (Delete is also the "cut" shortcut) and asks
// before removing the zone. Presses aimed at form fields are left alone.

import type { EditorStore } from "../core/editorStore";
import { isFormFieldTarget } from "../shell/keyboard/formFields";
import { findZone } from "./model/zones";
import type { TimelineViewStore } from "./timelineViewStore";
import { removeZone, zoneLists } from "./zoneOperations";

export const DELETE_ZONE_QUESTION = "Delete this zone?";

export interface TimelineKeyDeps {
  editor: EditorStore;
  view: TimelineViewStore;
  /** Ends a running resize (the bounds reached stay) and clears the selection. */
  escape(): void;
  /** A yes/no question; resolves true for yes. */
  confirm(question: string): Promise<boolean>;
  target?: EventTarget;
}

/** Deletes the selected zone after asking; false when no zone is selected. */
export function deleteSelectedZone(deps: Pick<TimelineKeyDeps, "editor" | "view" | "confirm">): boolean {
  const selected = deps.view.getState().selected;
  if (!selected || !findZone(zoneLists(deps.editor.getState()), selected)) return false;
  void deps.confirm(DELETE_ZONE_QUESTION).then((yes) => {
    if (!yes) return;
    removeZone(deps.editor.getState(), selected.type, selected.id);
    const still = deps.view.getState().selected;
    if (still?.type === selected.type && still.id === selected.id) deps.view.getState().select(null);
  });
  return true;
}

export function installTimelineKeys(deps: TimelineKeyDeps): () => void {
  const target = deps.target ?? window;
  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isFormFieldTarget(event.target)) return;
    if (event.key === "Escape") {
      deps.escape();
      return;
    }
    if (event.key !== "Delete" && event.key !== "Backspace") return;
    const selected = deps.view.getState().selected;
    if (!selected || !findZone(zoneLists(deps.editor.getState()), selected)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    deleteSelectedZone(deps);
  };
  target.addEventListener("keydown", onKeyDown, { capture: true });
  return () => target.removeEventListener("keydown", onKeyDown, { capture: true });
}

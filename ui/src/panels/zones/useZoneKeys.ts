// The zone editor's keys, heard on the whole window ahead of the shortcut handler (which
// listens in the bubbling phase): Escape clears the panel's selection, Delete or Backspace
// asks to delete the selected zone. The press goes on to the shortcut handler as well.

import { useEffect } from "react";
import { isFormFieldTarget } from "../../shell/keyboard";
import { useServices } from "../../shell/ShellContext";
import { ASK_DELETE_SELECTED_ZONE, confirmationOpen } from "./zoneEditorActions";
import type { ZoneEditorStore } from "./zoneEditorState";

export function useZoneKeys(panel: ZoneEditorStore): void {
  const { actions, editor } = useServices();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // While a confirmation is open its own keys answer it.
      if (confirmationOpen(panel, editor.getState()) || isFormFieldTarget(event.target)) return;
      if (event.key === "Escape") panel.getState().set({ selected: null });
      else if (
        (event.key === "Delete" || event.key === "Backspace") &&
        actions.run(ASK_DELETE_SELECTED_ZONE)
      ) {
        event.preventDefault();
      }
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, [actions, editor, panel]);
}

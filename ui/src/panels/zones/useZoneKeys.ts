// The zone editor's keys, heard on the whole window ahead of the shortcut handler (which
// listens in the bubbling phase): Escape clears the panel's selection, Delete or Backspace
// asks to delete the selected zone. The press goes on to the shortcut handler as well.

import { useEffect, useRef } from "react";
import { isFormFieldTarget } from "../../shell/keyboard";

export interface ZoneKeyHandlers {
  /** While false (e.g. a confirmation is open) keys are left alone. */
  active: boolean;
  hasSelection: boolean;
  clearSelection(): void;
  deleteSelection(): void;
}

export function useZoneKeys(handlers: ZoneKeyHandlers): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const current = latest.current;
      if (!current.active || isFormFieldTarget(event.target)) return;
      if (event.key === "Escape") current.clearSelection();
      else if ((event.key === "Delete" || event.key === "Backspace") && current.hasSelection) {
        event.preventDefault();
        current.deleteSelection();
      }
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, []);
}

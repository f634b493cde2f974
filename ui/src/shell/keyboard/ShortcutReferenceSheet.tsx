// The on-screen list of the active shortcuts, opened and closed by the "help" shortcut.

import { useEffect } from "react";
import { activePresetLabel, readKeybindings } from "../../actions/shortcuts";
import { categoryTitle, readableKeys } from "../../core/keybindings";
import { useServices, useShell } from "../ShellContext";
import "./keyboard.css";

export function ShortcutReferenceSheet() {
  const { settings, shell } = useServices();
  const open = useShell((state) => state.referenceSheetOpen);
  const closeReferenceSheet = shell.getState().closeReferenceSheet;

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      closeReferenceSheet();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [open, closeReferenceSheet]);

  if (!open) return null;
  // Read at every opening, so the sheet shows what the settings panel stored last.
  const bindings = readKeybindings(settings);

  return (
    <div
      className="shortcut-sheet__backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) closeReferenceSheet();
      }}
    >
      <div
        className="shortcut-sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby="shortcut-sheet-title"
        data-own-actions="help"
      >
        <button
          type="button"
          className="shortcut-sheet__close"
          aria-label="Close"
          onClick={closeReferenceSheet}
        >
          ×
        </button>
        <p className="shortcut-sheet__preset">Active preset: {activePresetLabel(bindings)}</p>
        <h2 id="shortcut-sheet-title" className="shortcut-sheet__title">
          Keyboard Shortcuts
        </h2>
        <table className="shortcut-sheet__table">
          <tbody>
            {bindings.map((binding, index) => (
              <tr key={`${binding.id}-${index}`}>
                <td className="shortcut-sheet__keys">{readableKeys(binding.keys)}</td>
                <td className="shortcut-sheet__label">{binding.label}</td>
                <td className="shortcut-sheet__category">{categoryTitle(binding.category)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <p className="shortcut-sheet__footer">Customize in Settings • Press ? to close</p>
      </div>
    </div>
  );
}

// The default shortcuts in two columns, and the button that opens the full reference. The
// list shows the Standard preset's keys, not the user's own bindings.

import { toggleReferenceSheet } from "../../shell/keyboard";
import { Key } from "./helpElements";

const DEFAULT_SHORTCUTS: ReadonlyArray<[string, string]> = [
  ["Space", "Play / Pause"],
  ["J K L", "Slow / Pause / Speed"],
  ["← →", "Skip 5s back / forward"],
  ["I / O", "Mark In / Out points"],
  ["Delete", "Cut selected / marked range"],
  ["Ctrl+Z", "Undo"],
  ["Ctrl+Shift+Z", "Redo"],
  ["Ctrl+S", "Save project"],
  ["Ctrl+E", "Export"],
  ["Ctrl+F", "Find in transcript"],
  ["?", "Toggle cheatsheet"],
];

export function ShortcutList() {
  return (
    <>
      <dl className="help-shortcuts">
        {DEFAULT_SHORTCUTS.map(([keys, description]) => (
          <div key={keys} className="help-shortcuts__row">
            <dt>
              <Key>{keys}</Key>
            </dt>
            <dd>{description}</dd>
          </div>
        ))}
      </dl>
      <button type="button" className="button help-panel__reference" onClick={toggleReferenceSheet}>
        View full keyboard shortcut reference
      </button>
    </>
  );
}

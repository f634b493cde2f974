// The default shortcuts in two columns, and the button that opens the full reference. The
// keys are the Standard preset's, taken from the action table, not the user's own bindings.

import { STANDARD_PRESET } from "../../actions/shortcuts";
import { useServices } from "../../shell/ShellContext";
import { Key } from "./helpElements";

/** Each line's actions, the text between their keys, and what the line says. */
const LINES: ReadonlyArray<[ids: string[], joiner: string, description: string]> = [
  [["play-pause"], "", "Play / Pause"],
  [["slow-down", "pause", "speed-up"], " ", "Slow / Pause / Speed"],
  [["rewind", "forward"], " ", "Skip 5s back / forward"],
  [["mark-in", "mark-out"], " / ", "Mark In / Out points"],
  [["cut"], "", "Cut selected / marked range"],
  [["undo"], "", "Undo"],
  [["redo"], "", "Redo"],
  [["open-file"], "", "Open a file"],
  [["save"], "", "Save project"],
  [["export"], "", "Export"],
  [["search"], "", "Find in transcript"],
  [["help"], "", "Toggle cheatsheet"],
];

const KEY_SYMBOLS: Readonly<Record<string, string>> = { ArrowLeft: "←", ArrowRight: "→" };

/** The keys of the line's actions in the Standard preset, or null when one has no key. */
export function standardKeysText(ids: readonly string[], joiner: string): string | null {
  const keys = ids.map((id) => STANDARD_PRESET.find((binding) => binding.id === id)?.keys);
  if (keys.some((key) => !key)) return null;
  return keys.map((key) => KEY_SYMBOLS[key!] ?? key).join(joiner);
}

export function ShortcutList() {
  const { actions } = useServices();
  return (
    <>
      <dl className="help-shortcuts">
        {LINES.map(([ids, joiner, description]) => {
          const keys = standardKeysText(ids, joiner);
          return (
            keys && (
              <div key={description} className="help-shortcuts__row">
                <dt>
                  <Key>{keys}</Key>
                </dt>
                <dd>{description}</dd>
              </div>
            )
          );
        })}
      </dl>
      <button type="button" className="button help-panel__reference" onClick={() => actions.run("help")}>
        View full keyboard shortcut reference
      </button>
    </>
  );
}

// The File menu: a drop-down under the toolbar's "File" button. A press anywhere outside
// closes it; choosing an item closes it and runs the item's action. Each item shows the
// shortcut bound now (the binding table, so a rebinding shows here too).

import { useEffect, useRef, type RefObject } from "react";
import { readKeybindings } from "../actions/shortcuts";
import { useAction } from "../actions/useAction";
import { readableKeys, type Binding } from "../core/keybindings";
import { useServices, useShell } from "./ShellContext";

interface Item {
  actionId: string;
  /** The action whose binding the item shows, when it is not the item's own. */
  shortcutOf?: string;
}

const ITEMS: ReadonlyArray<Item | "separator"> = [
  { actionId: "new-project" },
  { actionId: "open-file" },
  { actionId: "load-project" },
  { actionId: "import-transcript" },
  "separator",
  // Save's shortcut is the keyboard's save, which asks for a file only the first time.
  { actionId: "save-project", shortcutOf: "save" },
  { actionId: "save-project-as" },
  { actionId: "open-export", shortcutOf: "export" },
  "separator",
  { actionId: "quit" },
];

function MenuItem({ item, bindings }: { item: Item; bindings: readonly Binding[] }) {
  const { shell } = useServices();
  const { text, tooltip, enabled, run } = useAction(item.actionId);
  const shortcutId = item.shortcutOf ?? item.actionId;
  const keys = bindings.find((binding) => binding.id === shortcutId)?.keys;
  return (
    <button
      type="button"
      role="menuitem"
      className="file-menu__item"
      title={tooltip}
      disabled={!enabled}
      onClick={() => {
        shell.getState().setFileMenuOpen(false);
        run();
      }}
    >
      <span className="file-menu__label">{text}</span>
      {keys ? (
        <kbd className="file-menu__keys" aria-hidden="true">
          {readableKeys(keys)}
        </kbd>
      ) : null}
    </button>
  );
}

export function FileMenu({ anchor }: { anchor: RefObject<HTMLElement | null> }) {
  const { shell, settings } = useServices();
  const open = useShell((state) => state.fileMenuOpen);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (menuRef.current?.contains(target) || anchor.current?.contains(target)) return;
      shell.getState().setFileMenuOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [open, shell, anchor]);

  if (!open) return null;
  // Read at every opening, so the menu shows what the settings panel stored last.
  const bindings = readKeybindings(settings);

  return (
    <div ref={menuRef} className="file-menu" role="menu" aria-label="File">
      {ITEMS.map((item, index) =>
        item === "separator" ? (
          <div key={`separator-${index}`} className="file-menu__separator" role="separator" />
        ) : (
          <MenuItem key={item.actionId} item={item} bindings={bindings} />
        ),
      )}
    </div>
  );
}

// The File menu: a drop-down under the toolbar's "File" button. A press anywhere outside
// closes it; choosing an item closes it and runs the item's action.

import { useEffect, useRef, type RefObject } from "react";
import { useAction } from "../actions/useAction";
import { useServices, useShell } from "./ShellContext";

const ITEMS: ReadonlyArray<string | "separator"> = [
  "new-project",
  "open-file",
  "load-project",
  "import-transcript",
  "separator",
  "save-project",
  "save-project-as",
];

function MenuItem({ actionId }: { actionId: string }) {
  const { shell } = useServices();
  const { text, tooltip, enabled, run } = useAction(actionId);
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
      {text}
    </button>
  );
}

export function FileMenu({ anchor }: { anchor: RefObject<HTMLElement | null> }) {
  const { shell } = useServices();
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

  return (
    <div ref={menuRef} className="file-menu" role="menu" aria-label="File">
      {ITEMS.map((item, index) =>
        item === "separator" ? (
          <div key={`separator-${index}`} className="file-menu__separator" role="separator" />
        ) : (
          <MenuItem key={item} actionId={item} />
        ),
      )}
    </div>
  );
}

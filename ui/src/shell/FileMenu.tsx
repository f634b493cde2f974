// The File menu: a drop-down under the toolbar's "File" button. A press anywhere outside
// closes it; choosing an item closes it and runs the item.

import { useEffect, useRef, type RefObject } from "react";
import { useEditor, useServices, useShell } from "./ShellContext";

interface MenuItem {
  label: string;
  title: string;
  enabled: boolean;
  run(): void;
}

export function FileMenu({ anchor }: { anchor: RefObject<HTMLElement | null> }) {
  const { flows: actions, shell } = useServices();
  const open = useShell((state) => state.fileMenuOpen);
  const hasWords = useEditor((state) => state.words.length > 0);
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

  const items: Array<MenuItem | "separator"> = [
    { label: "New Project", title: "Start a new empty project", enabled: true, run: actions.newProject },
    {
      label: "Open File",
      title: "Open a video or audio file for transcription",
      enabled: true,
      run: actions.openFile,
    },
    {
      label: "Load Project",
      title: "Open a saved .qprj project file",
      enabled: true,
      run: actions.loadProject,
    },
    "separator",
    { label: "Save", title: "Save current project", enabled: hasWords, run: () => void actions.save() },
    {
      label: "Save As",
      title: "Save a copy of the current project",
      enabled: hasWords,
      run: () => void actions.saveAs(),
    },
  ];

  return (
    <div ref={menuRef} className="file-menu" role="menu" aria-label="File">
      {items.map((item, index) =>
        item === "separator" ? (
          <div key={`separator-${index}`} className="file-menu__separator" role="separator" />
        ) : (
          <button
            key={item.label}
            type="button"
            role="menuitem"
            className="file-menu__item"
            title={item.title}
            disabled={!item.enabled}
            onClick={() => {
              shell.getState().setFileMenuOpen(false);
              item.run();
            }}
          >
            {item.label}
          </button>
        ),
      )}
    </div>
  );
}

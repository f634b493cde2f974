// Makes everything a control changes while the pointer is held down on it one undo step
// (a slider drag), ending when the pointer is let go anywhere, or when the panel closes.

import { useCallback, useEffect, useRef } from "react";
import type { HistoryGroup } from "../../core/editorStore";
import { useServices } from "../../shell/ShellContext";

/** Returns the control's pointer-down handler. */
export function usePressGesture(label: string): () => void {
  const { editor } = useServices();
  const gesture = useRef<HistoryGroup | null>(null);
  const end = useCallback(() => {
    gesture.current?.end();
    gesture.current = null;
  }, []);
  useEffect(() => end, [end]);

  return useCallback(() => {
    if (gesture.current) return;
    gesture.current = editor.getState().beginGesture(label);
    window.addEventListener("pointerup", end, { once: true });
    window.addEventListener("pointercancel", end, { once: true });
  }, [editor, label, end]);
}

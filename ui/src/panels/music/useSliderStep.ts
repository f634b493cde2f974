// Makes a slider drag one undo step: the changes between pressing the slider and letting
// go join one step, instead of one step per value the slider passed through.

import { useCallback, useEffect, useRef } from "react";
import type { HistoryGroup } from "../../core/store/documentHistory";
import { useServices } from "../../shell/ShellContext";

export function useSliderStep(label: string) {
  const { editor } = useServices();
  const gesture = useRef<HistoryGroup | null>(null);

  const end = useCallback(() => {
    gesture.current?.end();
    gesture.current = null;
  }, []);
  // A panel closed mid-drag must not leave the step open, or later edits would join it.
  useEffect(() => end, [end]);

  const begin = () => {
    if (gesture.current) return;
    gesture.current = editor.getState().beginGesture(label);
    // Heard on the window: the pointer may be let go outside the slider.
    window.addEventListener("pointerup", end, { once: true });
    window.addEventListener("pointercancel", end, { once: true });
  };

  const change = (apply: () => void) => (gesture.current ? gesture.current.update(apply) : apply());

  return { begin, change, end };
}

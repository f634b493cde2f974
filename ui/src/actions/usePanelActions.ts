// The one way a panel (or the timeline) adds actions of its own: made with what the panel
// holds, registered with the window's action registry while the panel is shown. Controls
// may name them only once they are registered, so the hook tells when that is;
// registration happens before the first paint, so nothing flickers.

import { useLayoutEffect, useRef, useState } from "react";
import type { Action } from "./action";
import { useActionRegistry } from "./registryContext";

/**
 * `actions`: the panel's actions, made once for the panel's life (with useState), or the
 * function that makes them when the panel is shown (for actions that hold the panel's refs).
 */
export function usePanelActions(actions: readonly Action[] | (() => readonly Action[])): boolean {
  const registry = useActionRegistry();
  const [ready, setReady] = useState(false);
  const source = useRef(actions);
  useLayoutEffect(() => {
    const made = typeof source.current === "function" ? source.current() : source.current;
    const removals = made.map((action) => registry.register(action));
    // A layout effect re-renders before the first paint: the panel appears with its buttons.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setReady(true);
    return () => removals.forEach((remove) => remove());
  }, [registry]);
  return ready;
}

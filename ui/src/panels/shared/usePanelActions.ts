// Registers a panel's own actions with the window's action registry while the panel is
// shown. Controls may name them only once they are registered, so the hook tells when
// that is; registration happens before the first paint, so nothing flickers.

import { useLayoutEffect, useState } from "react";
import type { Action } from "../../actions";
import { useServices } from "../../shell/ShellContext";

/** `actions` must keep its identity for the panel's life (make it once, with useState). */
export function usePanelActions(actions: readonly Action[]): boolean {
  const { actions: registry } = useServices();
  const [ready, setReady] = useState(false);
  useLayoutEffect(() => {
    const removals = actions.map((action) => registry.register(action));
    // A layout effect re-renders before the first paint: the panel appears with its buttons.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setReady(true);
    return () => removals.forEach((remove) => remove());
  }, [registry, actions]);
  return ready;
}

// What views read of an action: its text, tooltip and state, kept current as the stores
// change, and the function that runs it.

import { useCallback, useRef, useSyncExternalStore } from "react";
import { buttonTextOf, type Action } from "./action";
import { useActionRegistry } from "./registryContext";

export interface ActionView {
  action: Action;
  /** The text for a button: the button label, else the label. */
  text: string;
  tooltip: string;
  enabled: boolean;
  /** Whether a toggle shows pressed; false for actions that are no toggle. */
  active: boolean;
  /** Runs the action (nothing while it is disabled). */
  run(): void;
}

/**
 * The action of that id as the window's views show it. Re-renders only when its text or
 * state changes. Throws for an id no action has: a view naming a missing action is a bug.
 */
export function useAction(id: string): ActionView {
  const actions = useActionRegistry();
  const cache = useRef<ActionView | null>(null);
  const run = useCallback(() => void actions.run(id), [actions, id]);

  const snapshot = useCallback((): ActionView => {
    const action = actions.get(id);
    if (!action) throw new Error(`No action has the id "${id}"`);
    const state = actions.state();
    const text = buttonTextOf(action, state);
    const enabled = action.enabled?.(state) ?? true;
    const active = action.active?.(state) ?? false;
    const previous = cache.current;
    if (
      previous &&
      previous.action === action &&
      previous.text === text &&
      previous.enabled === enabled &&
      previous.active === active &&
      previous.run === run
    ) {
      return previous;
    }
    cache.current = { action, text, tooltip: action.tooltip, enabled, active, run };
    return cache.current;
  }, [actions, id, run]);

  return useSyncExternalStore(actions.subscribe, snapshot);
}

// The window's actions: the table's built-in entries plus those panels register while
// they are shown. Made by the shell with the context actions run against; controls read
// and run actions through it by id.

import type { Action, ActionContext, ActionState } from "./action";

export interface ActionRegistry {
  /** Every action: the table's in table order, then registered ones in registration order. */
  list(): readonly Action[];
  get(id: string): Action | undefined;
  /**
   * Adds an action while a panel needs it; throws when the id is taken. Returns the
   * function that removes it again.
   */
  register(action: Action): () => void;
  /** The stores as they are now, as `enabled` and `active` see them. */
  state(): ActionState;
  /** Whether the action exists and may run now. */
  isEnabled(id: string): boolean;
  /**
   * Runs the action when it exists and is enabled; false when it did not run. A failure
   * of a returned promise goes to the window's error report.
   */
  run(id: string): boolean;
  /** Called after any change of the stores or of the registered actions. */
  subscribe(listener: () => void): () => void;
}

/**
 * The registry of a window. `context` gives what actions run against; it is read at each
 * use, so it may be made after the registry that is part of the window's services.
 */
export function createActionRegistry(context: () => ActionContext, table: readonly Action[]): ActionRegistry {
  const actions = new Map<string, Action>();
  const listeners = new Set<() => void>();
  let listed: readonly Action[] | null = null;

  const add = (action: Action) => {
    if (actions.has(action.id)) throw new Error(`Two actions have the id "${action.id}"`);
    actions.set(action.id, action);
    listed = null;
  };
  for (const action of table) add(action);

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  const state = (): ActionState => ({
    editor: context().editor.getState(),
    shell: context().shell.getState(),
    ai: context().ai.getState(),
  });
  const isEnabled = (action: Action | undefined): action is Action =>
    action !== undefined && (action.enabled?.(state()) ?? true);

  return {
    list: () => (listed ??= [...actions.values()]),
    get: (id) => actions.get(id),
    register(action) {
      add(action);
      notify();
      return () => {
        if (actions.get(action.id) !== action) return;
        actions.delete(action.id);
        listed = null;
        notify();
      };
    },
    state,
    isEnabled: (id) => isEnabled(actions.get(id)),
    run(id) {
      const action = actions.get(id);
      if (!isEnabled(action)) return false;
      const services = context();
      const result = action.perform(services);
      if (result instanceof Promise) result.catch(services.reportError);
      return true;
    },
    subscribe(listener) {
      listeners.add(listener);
      const { editor, shell, ai } = context();
      const stops = [editor.subscribe(listener), shell.subscribe(listener), ai.subscribe(listener)];
      return () => {
        listeners.delete(listener);
        for (const stop of stops) stop();
      };
    },
  };
}

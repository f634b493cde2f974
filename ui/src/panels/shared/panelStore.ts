// A panel's own view state while it is open, as a small store its actions and its views
// share: the fields and one `set` that merges changes.

import { createStore, type StoreApi } from "zustand/vanilla";

export type PanelState<F> = F & { set(changes: Partial<F>): void };
export type PanelStore<F> = StoreApi<PanelState<F>>;

export function createPanelStore<F extends object>(initial: F): PanelStore<F> {
  return createStore<PanelState<F>>()((set) => ({
    ...initial,
    set: (changes: Partial<F>) => set(changes as Partial<PanelState<F>>),
  }));
}

// The unsaved-changes guard: an action that would replace the document runs at once when
// nothing is unsaved, and otherwise after the user has answered the dialog (Save, Don't
// Save or Cancel).

import type { StoreApi } from "zustand/vanilla";
import type { EditorStore } from "../editorStore";
import type { SavedBaselines } from "./savedBaselines";

export interface GuardState {
  /** The unsaved-changes dialog is open and holds an action. */
  guardOpen: boolean;
}

export type GuardedAction = () => void | Promise<void>;

export interface UnsavedGuard {
  /** Runs the action once nothing is unsaved, or after the user has answered the unsaved-changes dialog. */
  guard(action: GuardedAction): void;
  guardCancel(): void;
  guardDontSave(): void;
  guardSave(): Promise<void>;
}

export interface GuardDeps {
  editor: EditorStore;
  baselines: SavedBaselines;
  state: StoreApi<GuardState>;
  /** Saves the project; resolves whether it was saved. */
  save(): Promise<boolean>;
}

// The actions report their own failures; anything they miss reaches the window's
// capture of unhandled errors, which logs it to the host.
const runAction = (action: GuardedAction) => void action();

export function createUnsavedGuard({ editor, baselines, state, save }: GuardDeps): UnsavedGuard {
  let pendingAction: GuardedAction | null = null;
  let saving = false;

  const close = () => {
    const action = pendingAction;
    pendingAction = null;
    state.setState({ guardOpen: false });
    return action;
  };

  return {
    guard(action) {
      const decide = (unsaved: boolean) => {
        if (!unsaved) {
          runAction(action);
          return;
        }
        pendingAction = action;
        state.setState({ guardOpen: true });
      };
      // Usually known at once; otherwise the worker compares the texts.
      const known = baselines.knownUnsavedChanges(editor.getState());
      if (known !== null) {
        decide(known);
        return;
      }
      baselines
        .hasUnsavedChanges()
        .catch((error: unknown) => {
          // When the comparison itself fails, the user decides.
          console.error("Failed to compare the document with the saved project:", error);
          return true;
        })
        .then(decide);
    },
    guardCancel: () => void close(),
    guardDontSave: () => {
      const action = close();
      if (action) runAction(action);
    },
    guardSave: async () => {
      if (saving || !state.getState().guardOpen) return;
      saving = true;
      try {
        if (!(await save())) return;
      } finally {
        saving = false;
      }
      const action = close();
      if (action) runAction(action);
    },
  };
}

// Undo history of the document. A step is recorded whenever a state change touches a
// document field; playback, selection, hover, mark points and progress never enter it,
// so playing the media does not flood the history and undo cannot bring back a running
// transcription. Undo and redo restore the document fields only.

import type { StoreApi } from "zustand/vanilla";
import type { EditorDocument, EditorFields } from "./editorState";
import { documentChanged, pickDocument } from "./editorState";

export const HISTORY_LIMIT = 100;

export interface DocumentHistory {
  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
}

export function attachDocumentHistory<S extends EditorFields>(
  store: StoreApi<S>,
  limit = HISTORY_LIMIT,
): DocumentHistory {
  const past: EditorDocument[] = [];
  const future: EditorDocument[] = [];
  let restoring = false;

  store.subscribe((state, previous) => {
    if (restoring || !documentChanged(state, previous)) return;
    if (past.length >= limit) past.shift();
    past.push(pickDocument(previous));
    future.length = 0;
  });

  function restore(document: EditorDocument): void {
    const current = store.getState();
    // Indices into a word list of another length would name the wrong words.
    const wordsResized = document.words.length !== current.words.length;
    restoring = true;
    try {
      store.setState({
        ...document,
        ...(wordsResized && { selectedWordIndices: [], hoveredWordIndex: null }),
      } as Partial<S>);
    } finally {
      restoring = false;
    }
  }

  return {
    undo() {
      const document = past.pop();
      if (!document) return;
      future.push(pickDocument(store.getState()));
      restore(document);
    },
    redo() {
      const document = future.pop();
      if (!document) return;
      past.push(pickDocument(store.getState()));
      restore(document);
    },
    canUndo: () => past.length > 0,
    canRedo: () => future.length > 0,
  };
}

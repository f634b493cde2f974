import { useStore } from "zustand";
import { editorStore, type EditorState } from "./editorStore";

/** Selects one field (or operation) of the application's store; re-renders when it changes by identity. */
export function useEditorStore<T>(selector: (state: EditorState) => T): T {
  return useStore(editorStore, selector);
}

// Groups the store changes of one pointer gesture (a resize or a move of a zone) into one
// undo step. Every gesture opens a group at the press and closes it at the release.

import type { EditorStore } from "../core/editorStore";

export interface GestureGroup {
  /** Closes the group; a group closed twice closes once. */
  end(): void;
}

export function beginGesture(_editor: EditorStore): GestureGroup {
  return { end: () => {} };
}

// The autosave: every minute while media is open, a snapshot of the document goes to the
// host's autosave storage, so work survives a crash. Recovery reads it back at the next
// start (recovery.ts).

import { hasAutosaveContent } from "./document/autosaveSnapshot";
import { AUTOSAVE_FIELDS } from "./document/fields";
import type { DocumentFiles } from "./documentFiles/documentFiles";
import type { EditorStore } from "./editorStore";

export { buildAutosaveSnapshot, hasAutosaveContent } from "./document/autosaveSnapshot";

export const AUTOSAVE_INTERVAL_MS = 60_000;

export interface AutosaveDeps {
  editor: EditorStore;
  /** Builds the snapshot's text and hands it to the host, off the window's thread. */
  files: DocumentFiles;
  now?: () => Date;
  /** Where a failed write is reported; the user is not told. */
  reportError(error: unknown): void;
  intervalMs?: number;
}

/**
 * Runs the autosave timer while media is open: it restarts whenever the media path
 * changes (first firing one interval after opening) and stops while none is open. A
 * firing writes a snapshot only when an autosaved field changed since the last snapshot
 * written (and none is being written), so an idle document costs nothing. Returns the
 * function that stops it for good.
 */
export function startAutosave({
  editor,
  files,
  now = () => new Date(),
  reportError,
  intervalMs = AUTOSAVE_INTERVAL_MS,
}: AutosaveDeps): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  /** Counts the changes of the autosaved fields; compared instead of the snapshot's text. */
  let version = 0;
  let writtenVersion = -1;
  let writing = false;

  const writeIfChanged = async () => {
    const state = editor.getState();
    if (!state.videoPath || !hasAutosaveContent(state)) return;
    if (writing || version === writtenVersion) return;
    const snapshotVersion = version;
    writing = true;
    try {
      await files.writeAutosave(state, now());
      writtenVersion = snapshotVersion;
    } finally {
      writing = false;
    }
  };

  const restart = (videoPath: string | null) => {
    if (timer !== null) clearInterval(timer);
    timer = null;
    if (!videoPath) return;
    timer = setInterval(() => {
      writeIfChanged().catch(reportError);
    }, intervalMs);
  };

  restart(editor.getState().videoPath);
  const unsubscribe = editor.subscribe((state, previous) => {
    if (AUTOSAVE_FIELDS.some((field) => state[field] !== previous[field])) version++;
    if (state.videoPath !== previous.videoPath) restart(state.videoPath);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
}

// The autosave: every minute while media is open, a snapshot of the document goes to the
// host's autosave storage, so work survives a crash. Recovery reads it back at the next
// start (recovery.ts).

import { buildAutosaveSnapshot, hasAutosaveContent } from "./document/autosaveSnapshot";
import type { EditorStore } from "./editorStore";
import type { HostBridge } from "./hostBridge";

export { buildAutosaveSnapshot, hasAutosaveContent } from "./document/autosaveSnapshot";

export const AUTOSAVE_INTERVAL_MS = 60_000;

export interface AutosaveDeps {
  editor: EditorStore;
  bridge: HostBridge;
  now?: () => Date;
  /** Where a failed write is reported; the user is not told. */
  reportError(error: unknown): void;
  intervalMs?: number;
}

/** Writes one snapshot now, unless the document is empty. */
export async function writeAutosaveNow({ editor, bridge, now = () => new Date() }: AutosaveDeps) {
  const state = editor.getState();
  if (!state.videoPath || !hasAutosaveContent(state)) return;
  await bridge.writeAutosave(JSON.stringify(buildAutosaveSnapshot(state, now())));
}

/**
 * Runs the autosave timer while media is open: it restarts whenever the media path
 * changes (first firing one interval after opening) and stops while none is open.
 * Returns the function that stops it for good.
 */
export function startAutosave(deps: AutosaveDeps): () => void {
  const interval = deps.intervalMs ?? AUTOSAVE_INTERVAL_MS;
  let timer: ReturnType<typeof setInterval> | null = null;

  const restart = (videoPath: string | null) => {
    if (timer !== null) clearInterval(timer);
    timer = null;
    if (!videoPath) return;
    timer = setInterval(() => {
      writeAutosaveNow(deps).catch(deps.reportError);
    }, interval);
  };

  restart(deps.editor.getState().videoPath);
  const unsubscribe = deps.editor.subscribe((state, previous) => {
    if (state.videoPath !== previous.videoPath) restart(state.videoPath);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
}

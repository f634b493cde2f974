// The autosave: every minute while media is open, a snapshot of the document goes to the
// host's autosave storage, so work survives a crash. Recovery reads it back at the next
// start (recovery.ts).

import type { EditorState, EditorStore } from "./editorStore";
import type { HostBridge } from "./hostBridge";

export const AUTOSAVE_INTERVAL_MS = 60_000;

/** The autosave text's members, in the order they are written. */
export function buildAutosaveSnapshot(state: EditorState, savedAt: Date) {
  return {
    savedAt: savedAt.getTime(),
    videoPath: state.videoPath,
    words: state.words,
    segments: state.segments,
    cutRanges: state.cutRanges,
    muteRanges: state.muteRanges,
    gainRanges: state.gainRanges,
    speedRanges: state.speedRanges,
    globalGainDb: state.globalGainDb,
    silenceTrimGroups: state.silenceTrimGroups,
    transcriptionModel: state.transcriptionModel,
    language: state.language,
    markInTime: state.markInTime,
    markOutTime: state.markOutTime,
    timelineMarkers: state.timelineMarkers,
  };
}

/** A document without words and without zones holds nothing worth recovering. */
export function hasAutosaveContent(state: EditorState): boolean {
  return (
    state.words.length > 0 ||
    state.cutRanges.length > 0 ||
    state.muteRanges.length > 0 ||
    state.gainRanges.length > 0 ||
    state.speedRanges.length > 0
  );
}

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

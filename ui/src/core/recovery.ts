// Crash recovery: at start the host's autosave, if there is one, is offered back to the
// user, who either recovers it or dismisses it; both delete it.

import type { EditorStore } from "./editorStore";
import { reportFailure } from "./failureReport";
import type { HostBridge } from "./hostBridge";
import { LOAD_DROPPED_ZONES_MESSAGE } from "./projectSession";

export type AutosaveSnapshotRecord = Record<string, unknown>;

export interface RecoveryOffer {
  snapshot: AutosaveSnapshotRecord;
  ageMinutes: number;
}

const isRecord = (value: unknown): value is AutosaveSnapshotRecord =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Whole minutes since the snapshot was saved (0 without a save time, never below 0). */
export function snapshotAgeMinutes(snapshot: AutosaveSnapshotRecord, now: Date): number {
  const savedAt = snapshot.savedAt;
  if (typeof savedAt !== "number" || !Number.isFinite(savedAt)) return 0;
  return Math.max(0, Math.round((now.getTime() - savedAt) / 60_000));
}

export function recoveryPromptText(ageMinutes: number): string {
  return `Quillora recovered a project from ${ageMinutes} minute${ageMinutes === 1 ? "" : "s"} ago.`;
}

/** The autosave as an offer, or null when there is none or it is not a JSON object. */
export function parseRecoveryOffer(text: string | null | undefined, now: Date): RecoveryOffer | null {
  if (typeof text !== "string" || text === "") return null;
  let snapshot: unknown;
  try {
    snapshot = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(snapshot)) return null;
  return { snapshot, ageMinutes: snapshotAgeMinutes(snapshot, now) };
}

export async function readRecoveryOffer(bridge: HostBridge, now: Date): Promise<RecoveryOffer | null> {
  return parseRecoveryOffer(await bridge.readAutosave(), now);
}

export interface RecoverDeps {
  editor: EditorStore;
  bridge: HostBridge;
  showMessage(text: string): void;
}

/**
 * Loads the snapshot as the document, restores its mark points and deletes the autosave.
 * The recovered document has no project file and no saved baseline: it counts as unsaved.
 * A snapshot that cannot be loaded is kept in storage, so nothing is lost.
 */
export async function recoverSnapshot({ editor, bridge, showMessage }: RecoverDeps, offer: RecoveryOffer) {
  const { snapshot } = offer;
  let dropped: number;
  try {
    dropped = editor.getState().loadProject(snapshot);
  } catch (error) {
    reportFailure(showMessage, "Failed to recover project", error);
    return;
  }
  if (dropped > 0) showMessage(LOAD_DROPPED_ZONES_MESSAGE(dropped));
  if (snapshot.markInTime !== undefined && snapshot.markInTime !== null) {
    editor.getState().setMarkInTime(snapshot.markInTime as number);
  }
  if (snapshot.markOutTime !== undefined && snapshot.markOutTime !== null) {
    editor.getState().setMarkOutTime(snapshot.markOutTime as number);
  }
  await bridge.deleteAutosave();
}

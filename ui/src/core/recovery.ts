// Crash recovery: at start the host's autosave, if there is one, is offered back to the
// user, who either recovers it or dismisses it; both delete it.

import { fileNameOf } from "./projectPaths";
import type { DocumentFiles, LoadedFile } from "./documentFiles/documentFiles";
import type { EditorStore } from "./editorStore";
import { reportFailure } from "./failureReport";
import type { HostBridge } from "./hostBridge";
import { LOAD_DROPPED_ZONES_MESSAGE } from "./projectSession";
import { grantDocumentMedia } from "./servicePaths";

export type AutosaveSnapshotRecord = Record<string, unknown>;

export interface RecoveryOffer {
  snapshot: AutosaveSnapshotRecord;
  ageMinutes: number;
  /** The snapshot as the document worker read it (absent when made some other way). */
  read?: LoadedFile;
}

const isRecord = (value: unknown): value is AutosaveSnapshotRecord =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Whole minutes since the snapshot was saved (0 without a save time, never below 0). */
export function snapshotAgeMinutes(snapshot: AutosaveSnapshotRecord, now: Date): number {
  const savedAt = snapshot.savedAt;
  if (typeof savedAt !== "number" || !Number.isFinite(savedAt)) return 0;
  return Math.max(0, Math.round((now.getTime() - savedAt) / 60_000));
}

/** The prompt's text: how old the snapshot is and which recording (and project) it holds work on. */
export function recoveryPromptText(ageMinutes: number, snapshot: AutosaveSnapshotRecord = {}): string {
  const age = `${ageMinutes} minute${ageMinutes === 1 ? "" : "s"} ago`;
  const { videoPath, projectName } = snapshot;
  if (typeof videoPath !== "string" || videoPath === "") return `Quillora recovered a project from ${age}.`;
  const recording = fileNameOf(videoPath);
  if (typeof projectName !== "string" || projectName === "") {
    return `Quillora recovered your work on “${recording}” from ${age}.`;
  }
  return `Quillora recovered the project “${projectName}” (${recording}) from ${age}.`;
}

/** The parsed autosave as an offer, or null when it is not a JSON object. */
export function recoveryOfferOf(snapshot: unknown, now: Date): RecoveryOffer | null {
  if (!isRecord(snapshot)) return null;
  return { snapshot, ageMinutes: snapshotAgeMinutes(snapshot, now) };
}

/** The autosave as an offer, or null when there is none or it is not a JSON object. */
export async function readRecoveryOffer(files: DocumentFiles, now: Date): Promise<RecoveryOffer | null> {
  const read = await files.readAutosave();
  if (!read) return null;
  const offer = recoveryOfferOf(read.file, now);
  if (!offer) {
    await files.loaded(read, null);
    return null;
  }
  return { ...offer, read };
}

/** The offer was declined: the worker need not keep the snapshot it read. */
export async function declineOffer(files: DocumentFiles, offer: RecoveryOffer) {
  if (offer.read) await files.loaded(offer.read, null);
}

export interface RecoverDeps {
  editor: EditorStore;
  bridge: HostBridge;
  files: DocumentFiles;
  showMessage(text: string): void;
}

/**
 * Loads the snapshot as the document, restores its mark points and deletes the autosave.
 * The recovered document has no project file and no saved baseline: it counts as unsaved.
 * A snapshot that cannot be loaded is kept in storage, so nothing is lost.
 */
export async function recoverSnapshot(
  { editor, bridge, files, showMessage }: RecoverDeps,
  offer: RecoveryOffer,
) {
  const { snapshot } = offer;
  await grantDocumentMedia(bridge, snapshot);
  let dropped: number;
  try {
    dropped = editor.getState().loadProject(snapshot);
  } catch (error) {
    void declineOffer(files, offer);
    reportFailure(showMessage, "Failed to recover project", error);
    return;
  }
  if (offer.read) void files.loaded(offer.read, editor.getState());
  if (dropped > 0) showMessage(LOAD_DROPPED_ZONES_MESSAGE(dropped));
  if (snapshot.markInTime !== undefined && snapshot.markInTime !== null) {
    editor.getState().setMarkInTime(snapshot.markInTime as number);
  }
  if (snapshot.markOutTime !== undefined && snapshot.markOutTime !== null) {
    editor.getState().setMarkOutTime(snapshot.markOutTime as number);
  }
  await bridge.deleteAutosave();
}

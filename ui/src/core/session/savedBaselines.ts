// What the window knows of each project file's saved text, and from it whether the open
// document holds unsaved work. The name and the baseline follow the store's project path
// wherever it comes from, undo and redo included: the text (its fingerprint) last written
// to or read from each file is remembered, so a document that undo brings back is
// compared with what its own file holds.

import type { StoreApi } from "zustand/vanilla";
import { UNSAVED_WORK_FIELDS, type EditorDocument } from "../document/fields";
import type { DocumentFiles } from "../documentFiles/documentFiles";
import type { EditorStore } from "../editorStore";
import { projectNameFromPath } from "../projectPaths";

export interface BaselineState {
  /** Shown in the transcript pane's header; null while the document has no project file. */
  projectName: string | null;
  /** The fingerprint of the document text at the last save or load, or null. */
  savedBaseline: string | null;
}

export type UnsavedWork = Pick<EditorDocument, (typeof UNSAVED_WORK_FIELDS)[number]>;

export interface SavedBaselines {
  /** Whether the document's unsaved-work text differs from the saved baseline. */
  hasUnsavedChanges(): Promise<boolean>;
  /** The same answer when it is known at once, without comparing texts; else null. */
  knownUnsavedChanges(document: EditorDocument): boolean | null;
  /** The document was just written to the file: that text is the file's baseline, and the header names it. */
  written(path: string, fingerprint: string | null, work: UnsavedWork): void;
  /**
   * The file was just read and its document loaded; its fingerprint comes later from the
   * worker. Until then whether anything is unsaved is answered once it has; without it
   * (the worker failed), the document counts as unsaved.
   */
  read(path: string, fingerprint: Promise<string | null>): void;
  /** The document belongs to no project file any more: no baseline and no name. */
  forget(): void;
}

/**
 * What this window last wrote to or read from a project file: the fingerprint of its
 * document text, and the values of the unsaved-work fields known to have that text
 * (while the document still holds them, nothing is unsaved and the worker is not asked).
 */
interface FileBaseline {
  fingerprint: string | null;
  work: UnsavedWork | null;
  /** Settles once a read file's fingerprint has come (null: it is known). */
  ready: Promise<void> | null;
}

/** Whether the document holds the very values of `known` in every unsaved-work field. */
const holdsSameWork = (document: EditorDocument, known: UnsavedWork | null) =>
  known !== null && UNSAVED_WORK_FIELDS.every((field) => document[field] === known[field]);

export function createSavedBaselines(
  editor: EditorStore,
  files: DocumentFiles,
  state: StoreApi<BaselineState>,
): SavedBaselines {
  /** What this window last wrote to or read from each project file. */
  const fileBaselines = new Map<string, FileBaseline>();
  /** The known values of the open project file's baseline. */
  let savedWork: UnsavedWork | null = null;
  /** The open project file's baseline, while its fingerprint is still being made. */
  let pendingBaseline: Promise<void> | null = null;

  const follow = (path: string | null) => {
    const baseline = path === null ? undefined : fileBaselines.get(path);
    savedWork = baseline?.work ?? null;
    pendingBaseline = baseline?.ready ?? null;
    state.setState({
      projectName: path === null ? null : projectNameFromPath(path),
      savedBaseline: baseline?.fingerprint ?? null,
    });
  };
  editor.subscribe((current, previous) => {
    if (current.projectFilePath !== previous.projectFilePath) follow(current.projectFilePath);
  });

  const knownUnsavedChanges = (document: EditorDocument): boolean | null => {
    if (!document.videoPath) return false;
    if (pendingBaseline !== null) return null;
    if (state.getState().savedBaseline === null) return true;
    if (holdsSameWork(document, savedWork)) return false;
    return null;
  };

  const hasUnsavedChanges = async (): Promise<boolean> => {
    if (pendingBaseline !== null) {
      await pendingBaseline;
      return hasUnsavedChanges();
    }
    const document = editor.getState();
    const known = knownUnsavedChanges(document);
    if (known !== null) return known;
    const baseline = state.getState().savedBaseline;
    if ((await files.unsavedWork(document)) !== baseline) return true;
    const path = document.projectFilePath;
    const file = path === null ? undefined : fileBaselines.get(path);
    if (file && file.fingerprint === baseline && editor.getState().projectFilePath === path) {
      file.work = document;
      savedWork = document;
    }
    return false;
  };

  return {
    hasUnsavedChanges,
    knownUnsavedChanges,
    written(path, fingerprint, work) {
      fileBaselines.set(path, { fingerprint, work, ready: null });
      follow(path);
    },
    read(path, fingerprint) {
      const baseline: FileBaseline = { fingerprint: null, work: null, ready: null };
      baseline.ready = fingerprint
        .then(
          (value) => {
            baseline.fingerprint = value;
          },
          (error: unknown) => console.error("Failed to fingerprint the loaded project:", error),
        )
        .finally(() => {
          baseline.ready = null;
          if (fileBaselines.get(path) === baseline && editor.getState().projectFilePath === path)
            follow(path);
        });
      fileBaselines.set(path, baseline);
      follow(path);
    },
    forget() {
      savedWork = null;
      state.setState({ projectName: null, savedBaseline: null });
    },
  };
}

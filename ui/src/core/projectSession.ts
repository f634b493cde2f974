// The project around the open document: its file, its name, the saved baseline that
// tells whether there is unsaved work, and the flows that save and load it. The
// unsaved-changes guard protects the document before an action replaces it. The files'
// texts are built, parsed and compared by the document worker (documentFiles/), so a
// long transcript never holds up the window.
//
// The name and the baseline follow the store's project path wherever it comes from, undo
// and redo included: the session remembers the text (its fingerprint) last written to or
// read from each file, so a document that undo brings back is compared with what its own
// file holds.

import { createStore, type StoreApi } from "zustand/vanilla";
import { UNSAVED_WORK_FIELDS, type EditorDocument } from "./document/fields";
import type { DocumentFiles, DocumentSource } from "./documentFiles/documentFiles";
import { reportFailure } from "./failureReport";
import type { EditorStore } from "./editorStore";
import { projectFilters, type HostBridge } from "./hostBridge";
import { projectNameFromPath, proposedProjectPath, withProjectExtension } from "./projectPaths";
import { askSavePath, lastSaveFolder, rememberSaveFolder } from "./saveFolders";
import { grantDocumentMedia } from "./servicePaths";
import type { SettingsStore } from "./store/settingsStore";

export interface ProjectSessionState {
  /** Shown in the transcript pane's header; null while the document has no project file. */
  projectName: string | null;
  /** The fingerprint of the document text at the last save or load, or null. */
  savedBaseline: string | null;
  /** The unsaved-changes dialog is open and holds an action. */
  guardOpen: boolean;
}

export interface ProjectSessionDeps {
  editor: EditorStore;
  bridge: HostBridge;
  files: DocumentFiles;
  /** Shows a modal message box. */
  showMessage(text: string): void;
  /** Called once a loaded project has replaced the document. */
  onDocumentReplaced?(): void;
  /** The time written into saved projects. */
  now?: () => Date;
  /** Remembers the folder projects were last saved in, where the next save dialog starts. */
  settings?: SettingsStore;
}

export interface ProjectSession {
  readonly state: StoreApi<ProjectSessionState>;
  /** Whether the document's unsaved-work text differs from the saved baseline. */
  hasUnsavedChanges(): Promise<boolean>;
  /** The same answer when it is known at once, without comparing texts; else null. */
  knownUnsavedChanges(): boolean | null;
  /** Writes to the project's file, or asks for one. Resolves whether the project was saved. */
  save(): Promise<boolean>;
  saveAs(): Promise<boolean>;
  /** Load Project from the File menu or the start screen, behind the guard. */
  loadProjectFromDialog(): Promise<void>;
  /** The keyboard's save: quiet, and only when there is a transcript. */
  keyboardSave(): Promise<void>;
  /** Runs the action once nothing is unsaved, or after the user has answered the unsaved-changes dialog. */
  guard(action: () => void | Promise<void>): void;
  guardCancel(): void;
  guardDontSave(): void;
  guardSave(): Promise<void>;
  /**
   * The document no longer belongs to a project file (Open File, New Project): forgets
   * the baseline and the name. The store's loadVideo and reset clear the project path.
   */
  forgetProject(): void;
}

export const LOAD_DROPPED_ZONES_MESSAGE = (count: number) =>
  `${count} invalid zones were removed from the loaded project.`;

type UnsavedWork = Pick<EditorDocument, (typeof UNSAVED_WORK_FIELDS)[number]>;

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

export function createProjectSession({
  editor,
  bridge,
  files,
  showMessage,
  settings,
  onDocumentReplaced,
  now = () => new Date(),
}: ProjectSessionDeps): ProjectSession {
  const state = createStore<ProjectSessionState>()(() => ({
    projectName: null,
    savedBaseline: null,
    guardOpen: false,
  }));
  let pendingAction: (() => void | Promise<void>) | null = null;
  let guardSaving = false;

  /** What this window last wrote to or read from each project file. */
  const fileBaselines = new Map<string, FileBaseline>();
  /** The known values of the open project file's baseline. */
  let savedWork: UnsavedWork | null = null;
  /** The open project file's baseline, while its fingerprint is still being made. */
  let pendingBaseline: Promise<void> | null = null;

  const followProjectFile = (path: string | null) => {
    const baseline = path === null ? undefined : fileBaselines.get(path);
    savedWork = baseline?.work ?? null;
    pendingBaseline = baseline?.ready ?? null;
    state.setState({
      projectName: path === null ? null : projectNameFromPath(path),
      savedBaseline: baseline?.fingerprint ?? null,
    });
  };
  editor.subscribe((current, previous) => {
    if (current.projectFilePath !== previous.projectFilePath) followProjectFile(current.projectFilePath);
  });

  /** The answer when it is known without comparing texts; null when the worker must compare. */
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

  /**
   * The baseline of a file just read, whose fingerprint the worker makes while the
   * document loads; until it comes, whether anything is unsaved is answered once it has.
   * Without it (the worker failed), the document counts as unsaved.
   */
  const readBaseline = (path: string, fingerprint: Promise<string | null>): FileBaseline => {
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
        if (fileBaselines.get(path) === baseline && editor.getState().projectFilePath === path) {
          followProjectFile(path);
        }
      });
    return baseline;
  };

  // The actions report their own failures; anything they miss reaches the window's
  // capture of unhandled errors, which logs it to the host.
  const runAction = (action: () => void | Promise<void>) => void action();

  /** Writes the document to the path (".qprj" added); on failure the path, name and baseline stay as they were. */
  const writeProject = async (path: string, document: DocumentSource) => {
    if (!document.videoPath) throw new Error("No video loaded");
    const finalPath = withProjectExtension(path);
    const baseline = await files.writeProject(finalPath, document, now());
    fileBaselines.set(finalPath, { fingerprint: baseline, work: document, ready: null });
    editor.getState().setProjectFilePath(finalPath);
    // What was just written is the saved state, and the header names it.
    followProjectFile(finalPath);
  };

  const writeTo = async (path: string): Promise<boolean> => {
    try {
      await writeProject(path, editor.getState());
      return true;
    } catch (error) {
      reportFailure(showMessage, "Failed to save project", error);
      return false;
    }
  };

  const saveAs = async (): Promise<boolean> => {
    let path: string | null;
    try {
      path = await bridge.saveProject(lastSaveFolder(settings, "project"));
      rememberSaveFolder(settings, "project", path);
    } catch (error) {
      reportFailure(showMessage, "Failed to save project", error);
      return false;
    }
    if (path === null) return false;
    return writeTo(path);
  };

  const save = async (): Promise<boolean> => {
    const path = editor.getState().projectFilePath;
    return path ? writeTo(path) : saveAs();
  };

  const loadFromPath = async (path: string) => {
    try {
      const read = await files.readProject(path);
      // The service plays the project's media only once told the user opened it.
      await grantDocumentMedia(bridge, read.file);
      let dropped: number | null = null;
      try {
        // The document and its path change together: one undo step takes back both, so a
        // Save after that undo cannot write the earlier document into this project's file.
        // A file that cannot make a document throws here and changes nothing.
        dropped = editor.getState().loadProject(read.file, { projectFilePath: path });
      } finally {
        void files.loaded(read, dropped === null ? null : editor.getState());
      }
      // The file's text as read is the baseline, so a file that lost zones counts as changed.
      fileBaselines.set(path, readBaseline(path, read.unsavedWork));
      followProjectFile(path);
      onDocumentReplaced?.();
      if (dropped > 0) showMessage(LOAD_DROPPED_ZONES_MESSAGE(dropped));
      // Compared now, in the worker, so the next action's guard knows at once.
      hasUnsavedChanges().catch(() => undefined);
    } catch (error) {
      reportFailure(showMessage, "Failed to load project", error);
    }
  };

  const loadProjectFromDialog = async () => {
    guard(async () => {
      let path: string | null;
      try {
        path = await bridge.openProject();
      } catch (error) {
        reportFailure(showMessage, "Failed to load project", error);
        return;
      }
      if (path !== null) await loadFromPath(path);
    });
  };

  const keyboardSave = async () => {
    const document = editor.getState();
    if (!document.videoPath || document.words.length === 0) return;
    try {
      let path = document.projectFilePath;
      if (!path) {
        path = await askSavePath(bridge, settings, "project", {
          defaultPath: proposedProjectPath(document.videoPath),
          filters: projectFilters,
        });
        if (path === null) return;
      }
      // The document as it was when the key was pressed, like the dialog's answer's.
      await writeProject(path, document);
    } catch (error) {
      // As the menu's Save does: a save that did not happen must never pass unnoticed.
      reportFailure(showMessage, "Failed to save project", error);
    }
  };

  function guard(action: () => void | Promise<void>) {
    const decide = (unsaved: boolean) => {
      if (!unsaved) {
        runAction(action);
        return;
      }
      pendingAction = action;
      state.setState({ guardOpen: true });
    };
    // Usually known at once; otherwise the worker compares the texts.
    const known = knownUnsavedChanges(editor.getState());
    if (known !== null) {
      decide(known);
      return;
    }
    hasUnsavedChanges()
      .catch((error: unknown) => {
        // When the comparison itself fails, the user decides.
        console.error("Failed to compare the document with the saved project:", error);
        return true;
      })
      .then(decide);
  }

  const closeGuard = () => {
    const action = pendingAction;
    pendingAction = null;
    state.setState({ guardOpen: false });
    return action;
  };

  return {
    state,
    hasUnsavedChanges,
    knownUnsavedChanges: () => knownUnsavedChanges(editor.getState()),
    save,
    saveAs,
    loadProjectFromDialog,
    keyboardSave,
    guard,
    guardCancel: () => void closeGuard(),
    guardDontSave: () => {
      const action = closeGuard();
      if (action) runAction(action);
    },
    guardSave: async () => {
      if (guardSaving || !state.getState().guardOpen) return;
      guardSaving = true;
      try {
        if (!(await save())) return;
      } finally {
        guardSaving = false;
      }
      const action = closeGuard();
      if (action) runAction(action);
    },
    forgetProject: () => {
      savedWork = null;
      state.setState({ projectName: null, savedBaseline: null });
    },
  };
}

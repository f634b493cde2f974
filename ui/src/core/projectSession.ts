// The project around the open document: its file, its name, the saved baseline that
// tells whether there is unsaved work (session/savedBaselines.ts), the unsaved-changes
// guard that protects the document before an action replaces it (session/unsavedGuard.ts),
// and the flows that save and load it. The files' texts are built, parsed and compared by
// the document worker (documentFiles/), so a long transcript never holds up the window.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { DocumentFiles, DocumentSource } from "./documentFiles/documentFiles";
import { reportFailure } from "./failureReport";
import type { EditorStore } from "./editorStore";
import { projectFilters, type HostBridge } from "./hostBridge";
import { proposedProjectPath, withProjectExtension } from "./projectPaths";
import { askSavePath, lastSaveFolder, rememberSaveFolder } from "./saveFolders";
import { grantDocumentMedia } from "./servicePaths";
import { createSavedBaselines, type BaselineState, type SavedBaselines } from "./session/savedBaselines";
import { createUnsavedGuard, type GuardState, type UnsavedGuard } from "./session/unsavedGuard";
import type { SettingsStore } from "./store/settingsStore";

export type ProjectSessionState = BaselineState & GuardState;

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

/** Saving and loading the project file. */
export interface ProjectFlows {
  /** Writes to the project's file, or asks for one. Resolves whether the project was saved. */
  save(): Promise<boolean>;
  saveAs(): Promise<boolean>;
  /** Load Project from the File menu or the start screen, behind the guard. */
  loadProjectFromDialog(): Promise<void>;
  /** The keyboard's save: quiet, and only when there is a transcript. */
  keyboardSave(): Promise<void>;
}

export interface ProjectSession extends ProjectFlows, UnsavedGuard {
  readonly state: StoreApi<ProjectSessionState>;
  /** Whether the document's unsaved-work text differs from the saved baseline. */
  hasUnsavedChanges(): Promise<boolean>;
  /** The same answer when it is known at once, without comparing texts; else null. */
  knownUnsavedChanges(): boolean | null;
  /**
   * The document no longer belongs to a project file (Open File, New Project): forgets
   * the baseline and the name. The store's loadVideo and reset clear the project path.
   */
  forgetProject(): void;
}

export const LOAD_DROPPED_ZONES_MESSAGE = (count: number) =>
  `${count} invalid zones were removed from the loaded project.`;

interface FlowDeps extends ProjectSessionDeps {
  baselines: SavedBaselines;
  guard: UnsavedGuard["guard"];
  now: () => Date;
}

function projectFlows({
  editor,
  bridge,
  files,
  showMessage,
  settings,
  onDocumentReplaced,
  now,
  baselines,
  guard,
}: FlowDeps): ProjectFlows {
  /** Writes the document to the path (".qprj" added); on failure the path, name and baseline stay as they were. */
  const writeProject = async (path: string, document: DocumentSource) => {
    if (!document.videoPath) throw new Error("No video loaded");
    const finalPath = withProjectExtension(path);
    const fingerprint = await files.writeProject(finalPath, document, now());
    // What was just written is the saved state, and the header names it.
    baselines.written(finalPath, fingerprint, document);
    editor.getState().setProjectFilePath(finalPath);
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
      baselines.read(path, read.unsavedWork);
      onDocumentReplaced?.();
      if (dropped > 0) showMessage(LOAD_DROPPED_ZONES_MESSAGE(dropped));
      // Compared now, in the worker, so the next action's guard knows at once.
      baselines.hasUnsavedChanges().catch(() => undefined);
    } catch (error) {
      reportFailure(showMessage, "Failed to load project", error);
    }
  };

  return {
    saveAs,
    save: async () => {
      const path = editor.getState().projectFilePath;
      return path ? writeTo(path) : saveAs();
    },
    loadProjectFromDialog: async () => {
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
    },
    keyboardSave: async () => {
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
    },
  };
}

export function createProjectSession(deps: ProjectSessionDeps): ProjectSession {
  const { editor, files } = deps;
  const state = createStore<ProjectSessionState>()(() => ({
    projectName: null,
    savedBaseline: null,
    guardOpen: false,
  }));
  const baselines = createSavedBaselines(editor, files, state);
  // The guard's Save is the session's, made just below.
  const guard = createUnsavedGuard({ editor, baselines, state, save: () => flows.save() });
  const flows = projectFlows({ ...deps, now: deps.now ?? (() => new Date()), baselines, guard: guard.guard });
  return {
    state,
    ...flows,
    ...guard,
    hasUnsavedChanges: baselines.hasUnsavedChanges,
    knownUnsavedChanges: () => baselines.knownUnsavedChanges(editor.getState()),
    forgetProject: baselines.forget,
  };
}

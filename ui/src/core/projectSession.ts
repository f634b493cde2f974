// The project around the open document: its file, its name, the saved baseline that
// tells whether there is unsaved work, and the flows that save and load it. The
// unsaved-changes guard protects the document before an action replaces it.

import { createStore, type StoreApi } from "zustand/vanilla";
import { documentTextOf, documentTextOfFile } from "./document/documentText";
import { reportFailure } from "./failureReport";
import type { EditorStore } from "./editorStore";
import { projectFilters, type HostBridge } from "./hostBridge";
import { projectNameFromPath, proposedProjectPath, withProjectExtension } from "./projectPaths";

export interface ProjectSessionState {
  /** Shown in the transcript pane's header; null while the document has no project file. */
  projectName: string | null;
  /** The document text at the last save or load, or null. */
  savedBaseline: string | null;
  /** The unsaved-changes dialog is open and holds an action. */
  guardOpen: boolean;
}

export interface ProjectSessionDeps {
  editor: EditorStore;
  bridge: HostBridge;
  /** Shows a modal message box. */
  showMessage(text: string): void;
  /** Called once a loaded project has replaced the document. */
  onDocumentReplaced?(): void;
}

export interface ProjectSession {
  readonly state: StoreApi<ProjectSessionState>;
  hasUnsavedChanges(): boolean;
  /** Writes to the project's file, or asks for one. Resolves whether the project was saved. */
  save(): Promise<boolean>;
  saveAs(): Promise<boolean>;
  /** Load Project from the File menu or the start screen, behind the guard. */
  loadProjectFromDialog(): Promise<void>;
  /** The keyboard's save: quiet, and only when there is a transcript. */
  keyboardSave(): Promise<void>;
  /** Runs the action now, or after the user has answered the unsaved-changes dialog. */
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

const projectJson = (document: unknown) => JSON.stringify(document, null, 2);

export function createProjectSession({
  editor,
  bridge,
  showMessage,
  onDocumentReplaced,
}: ProjectSessionDeps): ProjectSession {
  const state = createStore<ProjectSessionState>()(() => ({
    projectName: null,
    savedBaseline: null,
    guardOpen: false,
  }));
  let pendingAction: (() => void | Promise<void>) | null = null;
  let guardSaving = false;

  const currentText = () => documentTextOf(editor.getState());

  const hasUnsavedChanges = () => {
    const text = currentText();
    return text !== null && text !== state.getState().savedBaseline;
  };

  // The actions report their own failures; anything they miss reaches the window's
  // capture of unhandled errors, which logs it to the host.
  const runAction = (action: () => void | Promise<void>) => void action();

  /** Writes the project to the path; on failure the path, name and baseline stay as they were. */
  const writeTo = async (path: string): Promise<boolean> => {
    try {
      const baseline = currentText();
      const document = editor.getState().saveProject();
      const finalPath = withProjectExtension(path);
      await bridge.writeFile(finalPath, projectJson(document));
      editor.getState().setProjectFilePath(finalPath);
      state.setState({ projectName: projectNameFromPath(finalPath), savedBaseline: baseline });
      return true;
    } catch (error) {
      reportFailure(showMessage, "Failed to save project", error);
      return false;
    }
  };

  const saveAs = async (): Promise<boolean> => {
    let path: string | null;
    try {
      path = await bridge.saveProject();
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
      const parsed: unknown = JSON.parse(await bridge.readFile(path));
      // The document and its path change together: one undo step takes back both, so a
      // Save after that undo cannot write the earlier document into this project's file.
      // A file that cannot make a document throws here and changes nothing.
      const dropped = editor.getState().loadProject(parsed, { projectFilePath: path });
      onDocumentReplaced?.();
      if (dropped > 0) showMessage(LOAD_DROPPED_ZONES_MESSAGE(dropped));
      state.setState({ savedBaseline: documentTextOfFile(parsed), projectName: projectNameFromPath(path) });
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
    const editorState = editor.getState();
    if (!editorState.videoPath || editorState.words.length === 0) return;
    try {
      const baseline = currentText();
      const document = editorState.saveProject();
      let path = editorState.projectFilePath;
      if (!path) {
        path = await bridge.saveFile({
          defaultPath: proposedProjectPath(editorState.videoPath),
          filters: projectFilters,
        });
        if (path === null) return;
      }
      const finalPath = withProjectExtension(path);
      await bridge.writeFile(finalPath, projectJson(document));
      editor.getState().setProjectFilePath(finalPath);
      // Like Save: what was just written is the saved state, and the header names it.
      state.setState({ projectName: projectNameFromPath(finalPath), savedBaseline: baseline });
    } catch (error) {
      console.error("Failed to save project:", error);
    }
  };

  function guard(action: () => void | Promise<void>) {
    if (!hasUnsavedChanges()) {
      runAction(action);
      return;
    }
    pendingAction = action;
    state.setState({ guardOpen: true });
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
    forgetProject: () => state.setState({ projectName: null, savedBaseline: null }),
  };
}

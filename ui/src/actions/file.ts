// The File menu's actions, the keyboard save and the transcript's reprocessing.

import type { Action, ActionState } from "./action";

const hasWords = ({ editor }: ActionState) => editor.words.length > 0;
const mediaOpen = ({ editor }: ActionState) => editor.videoPath !== null;

/** Open File, from the File menu, the start screen and its shortcut. */
export const OPEN_FILE_ACTION: Action = {
  id: "open-file",
  label: "Open File",
  tooltip: "Open a video or audio file for transcription",
  defaultKeys: { standard: "Ctrl+O", leftHand: "Ctrl+O" },
  category: "file",
  perform: ({ flows }) => flows.openFile(),
};

/** The File menu's other actions. */
export const FILE_MENU_ACTIONS: readonly Action[] = [
  {
    id: "new-project",
    label: "New Project",
    tooltip: "Start a new empty project",
    perform: ({ flows }) => flows.newProject(),
  },
  {
    id: "load-project",
    label: "Load Project",
    tooltip: "Open a saved .qprj project file",
    perform: ({ flows }) => flows.loadProject(),
  },
  {
    id: "import-transcript",
    label: "Import Transcript…",
    tooltip:
      "Replace the transcript with an SRT or WebVTT subtitle file, or a plain text timed to the recording",
    // Not while words are being made by a transcription or changed by a language model.
    enabled: (state) => mediaOpen(state) && !state.editor.isTranscribing && !state.ai.isProcessing,
    perform: ({ flows }) => flows.importTranscript(),
  },
  {
    id: "save-project",
    label: "Save",
    tooltip: "Save current project",
    enabled: hasWords,
    perform: ({ flows }) => flows.save(),
  },
  {
    id: "save-project-as",
    label: "Save As",
    tooltip: "Save a copy of the current project",
    enabled: hasWords,
    perform: ({ flows }) => flows.saveAs(),
  },
];

/** The keyboard's save: quiet, and only when there is a transcript. */
export const SAVE_ACTION: Action = {
  id: "save",
  label: "Save",
  tooltip: "Save the project (asks for a file the first time)",
  defaultKeys: { standard: "Ctrl+S", leftHand: "Ctrl+S" },
  category: "file",
  perform: ({ flows }) => flows.keyboardSave(),
};

/** The toolbar's "Export" button and its shortcut: opens or closes the export panel. */
export const EXPORT_ACTION: Action = {
  id: "export",
  label: "Export",
  tooltip: "Export",
  defaultKeys: { standard: "Ctrl+E", leftHand: "Ctrl+E" },
  category: "file",
  enabled: mediaOpen,
  active: ({ shell }) => shell.activePanel === "export",
  perform: ({ shell }) => shell.getState().togglePanel("export"),
};

/** File › Export…: opens the export panel (the toolbar's button and Ctrl+E toggle it). */
export const OPEN_EXPORT_ACTION: Action = {
  id: "open-export",
  label: "Export…",
  tooltip: "Open the export panel",
  enabled: mediaOpen,
  perform: ({ shell }) => shell.getState().openPanel("export"),
};

/** File › Quit and its shortcut: closes the window once unsaved work is saved or let go. */
export const QUIT_ACTION: Action = {
  id: "quit",
  label: "Quit",
  tooltip: "Close Quillora (asks first when there are unsaved changes)",
  defaultKeys: { standard: "Ctrl+Q", leftHand: "Ctrl+Q" },
  category: "file",
  perform: ({ flows }) => flows.quit(),
};

/** Asked for by the AI panel: transcribe the open media again, after confirmation. */
export const REPROCESS_ACTION: Action = {
  id: "reprocess-transcript",
  label: "Reprocess Transcript",
  tooltip: "Re-run transcription with the selected model — this will replace all current words",
  // Not while a language-model request is working on the words it would replace.
  enabled: (state) => mediaOpen(state) && hasWords(state) && !state.ai.isProcessing,
  perform: ({ flows }) => flows.requestReprocess(),
};

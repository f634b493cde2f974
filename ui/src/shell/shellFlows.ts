// The flows behind the File menu, the start screen and the shell's dialogs: what runs
// when the user opens a file, starts a new project, quits, imports a transcript, answers
// the built-in recogniser's offer, confirms a reprocess or answers the recovery prompt.
// Each one that replaces the document goes through the unsaved-changes guard.

import type { FileFlows } from "../actions";
import type { DocumentFiles } from "../core/documentFiles/documentFiles";
import type { EditorStore } from "../core/editorStore";
import { reportFailure } from "../core/failureReport";
import type { HostBridge } from "../core/hostBridge";
import type { ProjectSession } from "../core/projectSession";
import { declineOffer, recoverSnapshot } from "../core/recovery";
import { importTranscript } from "../transcriptImport/importTranscript";
import type { ShellStore } from "./shellStore";
import type { TranscriptionController } from "./transcription";
import { BUILT_IN_MODEL } from "./transcriptionProgress";

/**
 * The flows the File menu, the start screen and the shell's dialogs run: the actions'
 * (Open File, New Project, Load Project, Import Transcript, Save, Save As, the keyboard
 * save, Quit, Reprocess) and the dialogs' own.
 */
export interface ShellFlows extends FileFlows {
  /** The failed download's "Use Built-in Recogniser": transcribe its media with the built-in recogniser. */
  transcribeWithBuiltIn(): void;
  /** The reprocess confirmation's "Reprocess": transcribe the open media again with the chosen model. */
  confirmReprocess(): void;
  /** The recovery prompt's "Recover": the autosave becomes the document. */
  recover(): Promise<void>;
  /** The recovery prompt's "Dismiss" (or a press outside it): the autosave is deleted. */
  dismissRecovery(): Promise<void>;
}

export interface ShellFlowDeps {
  editor: EditorStore;
  shell: ShellStore;
  session: ProjectSession;
  transcription: TranscriptionController;
  bridge: HostBridge;
  files: DocumentFiles;
  showMessage(text: string): void;
  /** Closes the window (the host closes it when the page asks). */
  closeWindow(): void;
}

export function createShellFlows({
  editor,
  shell,
  session,
  transcription,
  bridge,
  files,
  showMessage,
  closeWindow,
}: ShellFlowDeps): ShellFlows {
  return {
    openFile: () =>
      session.guard(async () => {
        let path: string | null;
        try {
          path = await bridge.openFile();
        } catch (error) {
          reportFailure(showMessage, "Failed to open file", error);
          return;
        }
        if (path === null || path === "") return;
        transcription.abandonRunning();
        session.forgetProject();
        editor.getState().loadVideo(path);
        await transcription.run(path, shell.getState().chosenModel);
      }),

    newProject: () =>
      session.guard(() => {
        transcription.abandonRunning();
        editor.getState().reset();
        session.forgetProject();
        const view = shell.getState();
        view.closePanel();
        view.setFileMenuOpen(false);
        view.clearZoneModes();
      }),

    quit: () => session.guard(closeWindow),

    loadProject: () => void session.loadProjectFromDialog(),
    save: () => session.save(),
    saveAs: () => session.saveAs(),
    keyboardSave: () => session.keyboardSave(),

    importTranscript: () => {
      if (!editor.getState().videoPath) return;
      session.guard(() =>
        importTranscript({
          editor,
          bridge,
          transcription,
          showMessage,
          chosenModel: () => shell.getState().chosenModel,
        }),
      );
    },

    transcribeWithBuiltIn: () => {
      const offer = shell.getState().builtInOffer;
      if (!offer) return;
      shell.getState().setBuiltInOffer(null);
      if (editor.getState().videoPath === offer.path) void transcription.run(offer.path, BUILT_IN_MODEL);
    },

    requestReprocess: () => {
      if (!editor.getState().videoPath) return;
      session.guard(() => shell.getState().setReprocessConfirmOpen(true));
    },

    confirmReprocess: () => {
      shell.getState().setReprocessConfirmOpen(false);
      const path = editor.getState().videoPath;
      if (path) void transcription.run(path, shell.getState().chosenModel);
    },

    recover: async () => {
      const offer = shell.getState().recoveryOffer;
      if (!offer) return;
      shell.getState().setRecoveryOffer(null);
      transcription.abandonRunning();
      await recoverSnapshot({ editor, bridge, files, showMessage }, offer);
    },

    dismissRecovery: async () => {
      const offer = shell.getState().recoveryOffer;
      if (!offer) return;
      shell.getState().setRecoveryOffer(null);
      void declineOffer(files, offer);
      await bridge.deleteAutosave();
    },
  };
}

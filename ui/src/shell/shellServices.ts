// Everything the shell's views work with, made once per window: the editor store, the
// shell's view state, the project session, transcription, the player handle and the
// host bridge, the flows behind the File menu and the dialogs, and the window's user
// actions (actions/). Tests build it with fakes.

import { createActionRegistry, type ActionRegistry } from "../actions/registry";
import { ACTION_TABLE } from "../actions/table";
import { createAiSettingsStore, type AiSettingsStore } from "../ai/aiSettingsStore";
import { editorStore, type EditorStore } from "../core/editorStore";
import { reportFailure } from "../core/failureReport";
import { hostBridge, type HostBridge } from "../core/hostBridge";
import { createProjectSession, type ProjectSession } from "../core/projectSession";
import { recoverSnapshot } from "../core/recovery";
import { createMemorySettings, defaultSettingsStore, type SettingsStore } from "../core/store/settingsStore";
import { reportUnhandledRejection } from "./errorCapture";
import { createPlayerHandle, type PlayerHandle } from "./player/playerHandle";
import { createShellStore, type ShellStore } from "./shellStore";
import { createTranscriptionController, type TranscriptionController } from "./transcription";

/** The flows the File menu, the start screen and the shell's dialogs run. */
export interface ShellFlows {
  openFile(): void;
  newProject(): void;
  loadProject(): void;
  save(): Promise<boolean>;
  saveAs(): Promise<boolean>;
  /** The keyboard's save (bound to its shortcut by the keyboard layer). */
  keyboardSave(): Promise<void>;
  /** Asked for by the AI panel: transcribe the open media again with the chosen model. */
  requestReprocess(): void;
  confirmReprocess(): void;
  /** The recovery prompt's "Recover": the autosave becomes the document. */
  recover(): Promise<void>;
  /** The recovery prompt's "Dismiss" (or a press outside it): the autosave is deleted. */
  dismissRecovery(): Promise<void>;
}

export interface ShellServices {
  editor: EditorStore;
  shell: ShellStore;
  session: ProjectSession;
  transcription: TranscriptionController;
  player: PlayerHandle;
  bridge: HostBridge;
  /** The web view's persistent settings. */
  settings: SettingsStore;
  /** The language-model provider settings and the AI panel's results. */
  aiSettings: AiSettingsStore;
  /** The per-window store: survives a reload of the page, not a restart. */
  windowStorage: SettingsStore;
  fetch: typeof fetch;
  now: () => Date;
  /** Reloads the user interface. */
  reload: () => void;
  /** Logs an error nobody else reports to the console and the host's error log. */
  reportError: (error: unknown) => void;
  flows: ShellFlows;
  /** Every user action of the window, by id: read its label and state, run it. */
  actions: ActionRegistry;
}

export interface ShellServiceOptions {
  editor?: EditorStore;
  bridge?: HostBridge;
  settings?: SettingsStore;
  aiSettings?: AiSettingsStore;
  windowStorage?: SettingsStore;
  fetch?: typeof fetch;
  now?: () => Date;
  reload?: () => void;
  /** The media element's rate for a speed zone's speed; the zone's speed by default. */
  playbackRateFor?: (zoneSpeed: number) => number;
}

function defaultWindowStorage(): SettingsStore {
  try {
    if (typeof sessionStorage !== "undefined" && sessionStorage !== null) return sessionStorage;
  } catch {
    // Refused by the web view's policy: the last media path then lasts one page load.
  }
  return createMemorySettings();
}

export function createShellServices(options: ShellServiceOptions = {}): ShellServices {
  const editor = options.editor ?? editorStore;
  const bridge = options.bridge ?? hostBridge;
  const shell = createShellStore();
  const showMessage = (text: string) => shell.getState().showMessage(text);
  const reportError = (error: unknown) => reportUnhandledRejection(bridge, error);
  const settings = options.settings ?? defaultSettingsStore();
  let aiSettings = options.aiSettings;
  if (!aiSettings) {
    aiSettings = createAiSettingsStore({ settings, bridge });
    // The API keys come back from their protected entries; until then requests go without one.
    aiSettings.getState().hydrateKeys().catch(reportError);
  }
  const transcription = createTranscriptionController({ editor, bridge, showMessage });
  const session = createProjectSession({
    editor,
    bridge,
    showMessage,
    onDocumentReplaced: () => transcription.abandonRunning(),
  });

  const flows: ShellFlows = {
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

    loadProject: () => void session.loadProjectFromDialog(),
    save: () => session.save(),
    saveAs: () => session.saveAs(),
    keyboardSave: () => session.keyboardSave(),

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
      await recoverSnapshot({ editor, bridge, showMessage }, offer);
    },

    dismissRecovery: async () => {
      if (!shell.getState().recoveryOffer) return;
      shell.getState().setRecoveryOffer(null);
      await bridge.deleteAutosave();
    },
  };

  // The actions run against these very services, made just below.
  const actions = createActionRegistry(() => services, ACTION_TABLE);
  const services: ShellServices = {
    editor,
    shell,
    session,
    transcription,
    player: createPlayerHandle(editor, reportError, options.playbackRateFor),
    bridge,
    settings,
    aiSettings,
    windowStorage: options.windowStorage ?? defaultWindowStorage(),
    fetch: options.fetch ?? ((input, init) => fetch(input, init)),
    now: options.now ?? (() => new Date()),
    reload: options.reload ?? (() => window.location.reload()),
    reportError,
    flows,
    actions,
  };
  return services;
}

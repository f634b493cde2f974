// Everything the shell's views work with, made once per window: the editor store, the
// shell's view state, the project session, transcription, the player handle and the
// host bridge, the flows behind the File menu and the dialogs, and the window's user
// actions (actions/). Tests build it with fakes.

import { ACTION_TABLE, createActionRegistry, type ActionContext, type ActionRegistry } from "../actions";
import { createAiSettingsStore, type AiSettingsStore } from "../ai/aiSettingsStore";
import type { DocumentFiles } from "../core/documentFiles/documentFiles";
import { documentFilesThrough } from "../core/documentFiles/inThread";
import { createEditorStore, type EditorStore } from "../core/editorStore";
import type { HostBridge } from "../core/hostBridge";
import { createProjectSession, type ProjectSession } from "../core/projectSession";
import { withServiceSecret } from "../core/serviceAccess";
import {
  createMemorySettings,
  defaultSettingsStore,
  watchSettings,
  type SettingsStore,
  type WatchedSettings,
} from "../core/store/settingsStore";
import { reportUnhandledRejection } from "./errorCapture";
import { createShuttle, type Shuttle } from "../actions/shuttle";
import { createPanelRegistry, type PanelComponents, type PanelRegistry } from "./panelRegistry";
import { createPlayerHandle, type PlayerHandle } from "./player/playerHandle";
import { createShellFlows, type ShellFlows } from "./shellFlows";
import { createShellStore, type ShellStore } from "./shellStore";
import { createFindRequests, type FindRequests } from "./transcript/findRequests";
import { createRetranscription, type Retranscribe } from "./transcript/retranscription";
import { createTranscriptionController, type TranscriptionController } from "./transcription";

/** The console's levels that diagnostic lines use. */
export type Diagnostics = Pick<Console, "info" | "warn" | "error">;

export interface ShellServices {
  editor: EditorStore;
  shell: ShellStore;
  session: ProjectSession;
  transcription: TranscriptionController;
  /** Re-transcribes the selected words through the processing service. */
  retranscribe: Retranscribe;
  player: PlayerHandle;
  /** The J/K/L shuttle; the player's rate for speed zones goes through it. */
  shuttle: Shuttle;
  /** Lets the "search" action press the transcript editor's "Find". */
  find: FindRequests;
  /** The side panels by name. */
  panels: PanelRegistry;
  bridge: HostBridge;
  /** Project files and the autosave, built and read by the document worker. */
  files: DocumentFiles;
  /** The web view's persistent settings; views showing a preference redraw on its changes. */
  settings: WatchedSettings;
  /** The language-model provider settings and the AI panel's results. */
  aiSettings: AiSettingsStore;
  /** The per-window store: survives a reload of the page, not a restart. */
  windowStorage: SettingsStore;
  /** Every request to the processing service goes through it: it adds the service's secret. */
  fetch: typeof fetch;
  /** Where diagnostic lines go: the console in the window; tests keep them. */
  diagnostics: Diagnostics;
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
  bridge: HostBridge;
  /**
   * The window passes the document worker's; by default (tests) its logic runs in this
   * thread and reaches the host through the bridge.
   */
  files?: DocumentFiles;
  /** A store made by the caller (tests); by default a new one with the settings below. */
  editor?: EditorStore;
  settings?: SettingsStore;
  aiSettings?: AiSettingsStore;
  windowStorage?: SettingsStore;
  fetch?: typeof fetch;
  diagnostics?: Diagnostics;
  now?: () => Date;
  reload?: () => void;
  /** Closes the window (the host closes it when the page asks); tests pass a recorder. */
  closeWindow?: () => void;
  /** The side panels that exist; the others show a placeholder. */
  panels?: PanelComponents;
}

/** What the window's actions run against, taken from its services. */
export function actionContextOf(services: ShellServices): ActionContext {
  const { editor, shell, aiSettings, flows, player, shuttle, find, retranscribe, fetch, reportError } =
    services;
  return { editor, shell, ai: aiSettings, flows, player, shuttle, find, retranscribe, fetch, reportError };
}

function defaultWindowStorage(): SettingsStore {
  try {
    if (typeof sessionStorage !== "undefined" && sessionStorage !== null) return sessionStorage;
  } catch {
    // Refused by the web view's policy: the last media path then lasts one page load.
  }
  return createMemorySettings();
}

export function createShellServices(options: ShellServiceOptions): ShellServices {
  const settings = watchSettings(options.settings ?? defaultSettingsStore());
  const now = options.now ?? (() => new Date());
  const editor = options.editor ?? createEditorStore({ settings, now });
  const { bridge } = options;
  const files = options.files ?? documentFilesThrough(bridge);
  const shell = createShellStore();
  // Every request to the processing service goes through it: it adds the service's secret.
  const fetchImpl = withServiceSecret(options.fetch ?? ((input, init) => fetch(input, init)), () =>
    editor.getState(),
  );
  const shuttle = createShuttle();
  const closeWindow = options.closeWindow ?? (() => window.close());
  const showMessage = (text: string) => shell.getState().showMessage(text);
  const reportError = (error: unknown) => reportUnhandledRejection(bridge, error);
  let aiSettings = options.aiSettings;
  if (!aiSettings) {
    aiSettings = createAiSettingsStore({ settings, bridge });
    // The API keys come back from their protected entries; until then requests go without one.
    aiSettings.getState().hydrateKeys().catch(reportError);
  }
  const transcription = createTranscriptionController({
    editor,
    bridge,
    showMessage,
    offerBuiltInRecogniser: (message, path) => shell.getState().setBuiltInOffer({ message, path }),
  });
  const session = createProjectSession({
    editor,
    bridge,
    files,
    now,
    showMessage,
    settings,
    onDocumentReplaced: () => transcription.abandonRunning(),
  });

  const flows = createShellFlows({
    editor,
    shell,
    session,
    transcription,
    bridge,
    files,
    showMessage,
    closeWindow,
  });

  // The actions run against these very services, made just below.
  let actionContext: ActionContext | null = null;
  const actions = createActionRegistry(() => (actionContext ??= actionContextOf(services)), ACTION_TABLE);
  const services: ShellServices = {
    editor,
    shell,
    session,
    transcription,
    retranscribe: createRetranscription({ editor, shell, fetch: fetchImpl }),
    player: createPlayerHandle(editor, reportError, shuttle.playbackRateFor),
    shuttle,
    find: createFindRequests(),
    panels: createPanelRegistry(options.panels),
    bridge,
    files,
    settings,
    aiSettings,
    windowStorage: options.windowStorage ?? defaultWindowStorage(),
    fetch: fetchImpl,
    diagnostics: options.diagnostics ?? console,
    now,
    reload: options.reload ?? (() => window.location.reload()),
    reportError,
    flows,
    actions,
  };
  return services;
}

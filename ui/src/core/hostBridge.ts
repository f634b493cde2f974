// The window's messages to the host (window.quillora): host commands, file dialogs, short
// text files and the processing service's address and secret. Long texts (project files, the
// autosave) go instead through the document worker's fetch of the host's scheme
// (documentFiles/hostTransfer.ts), and the service is reached over HTTP (serviceAccess.ts).
// Failures of the host reach the caller unchanged; a cancelled dialog is not a failure and
// gives null.

import type { TranscriptionResult } from "./documentTypes";
import type { DialogFilter, DialogOptions, QuilloraShell } from "./hostShell";

export type { DialogFilter } from "./hostShell";

export const BACKEND_PORT = "8000";
export const BACKEND_URL = `http://127.0.0.1:${BACKEND_PORT}`;
export const DEFAULT_PROJECT_FILE_NAME = "project.qprj";

export const mediaFilters: readonly DialogFilter[] = [
  {
    name: "Audio and Video Files",
    extensions: ["mp4", "avi", "mov", "mkv", "webm", "m4a", "wav", "mp3", "flac"],
  },
  { name: "All Files", extensions: ["*"] },
];

export const projectFilters: readonly DialogFilter[] = [{ name: "Quillora Project", extensions: ["qprj"] }];

export const defaultSaveFilters: readonly DialogFilter[] = [
  { name: "Video Files", extensions: ["mp4", "mov", "webm"] },
  { name: "Project Files", extensions: ["qprj"] },
];

export const musicFilters: readonly DialogFilter[] = [
  { name: "Audio Files", extensions: ["mp3", "wav", "m4a", "flac", "ogg", "aac", "wma"] },
  { name: "All Files", extensions: ["*"] },
];

export const clipFilters: readonly DialogFilter[] = [
  { name: "Video Files", extensions: ["mp4", "mkv", "mov", "avi", "webm"] },
  { name: "All Files", extensions: ["*"] },
];

export interface ModelInfo {
  name: string;
  path: string;
  size_bytes: number;
  kind: "whisper" | "llm";
}

/** Which engine and model produce a transcription's words, and why a fallback is used ("" when none). */
export interface EngineEvent {
  stage: "engine";
  engine: string;
  model: string;
  note: string;
}

/** Bytes of the speech model downloaded so far; total is 0 when unknown. */
export interface DownloadEvent {
  stage: "download";
  model: string;
  done: number;
  total: number;
}

/** Seconds of audio recognised so far, of the recording's total. */
export interface TranscribeEvent {
  stage: "transcribe";
  done: number;
  total: number;
}

/** The latest event of each stage the host has seen for a transcription job. */
export interface TranscriptionProgress {
  engine: EngineEvent | null;
  download: DownloadEvent | null;
  transcribe: TranscribeEvent | null;
  finished: boolean;
}

export interface OpenFileOptions {
  filters?: unknown;
}

export interface SaveFileOptions {
  defaultPath?: unknown;
  filters?: unknown;
}

export interface HostBridge {
  openFile(options?: OpenFileOptions): Promise<string | null>;
  saveFile(options?: SaveFileOptions): Promise<string | null>;
  openProject(): Promise<string | null>;
  /** The project save dialog, in `folder` when given, else in the projects folder. */
  saveProject(folder?: string | null): Promise<string | null>;
  /**
   * Tells the processing service the user chose these paths (`servicePaths.ts`): the window's
   * bridge grants every dialog's answer itself, and a loaded document's media through this.
   * Absent on a bridge that reaches no service.
   */
  grantServicePaths?(use: "open" | "save", paths: readonly string[]): Promise<void>;
  getBackendUrl(): Promise<string>;
  /** This launch's processing-service secret; rejects when the host was started without one. */
  getServiceSecret(): Promise<string>;
  encryptString(data: string): Promise<string>;
  decryptString(encrypted: string): Promise<string>;
  ensureModel(modelName: string): Promise<void>;
  /** With a jobId, the run can be followed and cancelled through the two commands below. */
  transcribe(
    filePath: string,
    modelName: string,
    language?: string | null,
    jobId?: string,
  ): Promise<TranscriptionResult>;
  /** What the job has reported so far; null when the host knows no job of that id. */
  transcriptionProgress(jobId: string): Promise<TranscriptionProgress | null>;
  /**
   * Asks the job's script to stop: true when a running job had that id (its transcribe then
   * fails with CANCELLED_TRANSCRIPTION), false otherwise.
   */
  cancelTranscription(jobId: string): Promise<boolean>;
  readFile(path: string): Promise<string>;
  writeFile(path: string, text: string): Promise<true>;
  listModels(): Promise<ModelInfo[]>;
  deleteModel(path: string): Promise<void>;
  logError(message: string, stack: string, componentStack: string): Promise<void>;
  writeAutosave(data: string): Promise<void>;
  readAutosave(): Promise<string | null>;
  deleteAutosave(): Promise<void>;
  /** Whether this machine can remove a video's background (asked afresh each time). */
  isBackgroundRemovalAvailable(): Promise<boolean>;
  /** Whether the audio clean-up runs the neural denoiser here (asked afresh each time). */
  isDeepFilterAvailable(): Promise<boolean>;
  /** Opens the file's folder in the desktop's file manager, the file selected. */
  showInFolder(path: string): Promise<void>;
}

/** Looks the shell up on every call, so the bridge can exist before (or without) the host. */
const windowShell: QuilloraShell = {
  invoke: (command, args) => currentWindowShell().invoke(command, args),
  openDialog: (options) => currentWindowShell().openDialog(options),
  saveDialog: (options) => currentWindowShell().saveDialog(options),
  readTextFile: (path) => currentWindowShell().readTextFile(path),
  writeTextFile: (path, contents) => currentWindowShell().writeTextFile(path, contents),
};

function currentWindowShell(): QuilloraShell {
  const shell = typeof window === "undefined" ? undefined : window.quillora;
  if (!shell) throw new Error("Quillora host is not available: the page runs outside the application");
  return shell;
}

/** The failure text of a transcription stopped by cancelTranscription. */
export const CANCELLED_TRANSCRIPTION = "Transcription cancelled";

type Fields = Record<string, unknown>;

const isFields = (value: unknown): value is Fields => typeof value === "object" && value !== null;
const isAmount = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0;

function engineEvent(value: unknown): EngineEvent | null {
  if (!isFields(value) || typeof value.engine !== "string" || typeof value.model !== "string") return null;
  const note = typeof value.note === "string" ? value.note : "";
  return { stage: "engine", engine: value.engine, model: value.model, note };
}

function downloadEvent(value: unknown): DownloadEvent | null {
  if (!isFields(value) || typeof value.model !== "string") return null;
  if (!isAmount(value.done) || !isAmount(value.total)) return null;
  return { stage: "download", model: value.model, done: value.done, total: value.total };
}

function transcribeEvent(value: unknown): TranscribeEvent | null {
  if (!isFields(value) || !isAmount(value.done) || !isAmount(value.total)) return null;
  return { stage: "transcribe", done: value.done, total: value.total };
}

/**
 * Reads the host's answer to transcription_progress. The events come from the script as it
 * wrote them, so a stage whose event lacks a field it needs reads as not reported yet.
 */
export function readTranscriptionProgress(answer: unknown): TranscriptionProgress | null {
  if (!isFields(answer)) return null;
  return {
    engine: engineEvent(answer.engine),
    download: downloadEvent(answer.download),
    transcribe: transcribeEvent(answer.transcribe),
    finished: answer.finished === true,
  };
}

function copyFilters(filters: readonly DialogFilter[]): DialogFilter[] {
  return filters.map((filter) => ({ name: filter.name, extensions: [...filter.extensions] }));
}

export function createHostBridge(shell: QuilloraShell = windowShell): HostBridge {
  const invoke = async (command: string, args: Record<string, unknown> = {}) => shell.invoke(command, args);
  const projectsDirectory = async () => String(await invoke("get_projects_directory"));

  return {
    async openFile(options) {
      const filters = Array.isArray(options?.filters) ? (options.filters as DialogFilter[]) : mediaFilters;
      return shell.openDialog({ filters: copyFilters(filters) });
    },

    async saveFile(options) {
      const filters = Array.isArray(options?.filters)
        ? (options.filters as DialogFilter[])
        : defaultSaveFilters;
      const dialog: DialogOptions = { filters: copyFilters(filters) };
      if (typeof options?.defaultPath === "string") dialog.defaultPath = options.defaultPath;
      return shell.saveDialog(dialog);
    },

    async openProject() {
      const directory = await projectsDirectory();
      return shell.openDialog({ filters: copyFilters(projectFilters), defaultPath: directory });
    },

    async saveProject(folder) {
      const directory = typeof folder === "string" && folder !== "" ? folder : await projectsDirectory();
      return shell.saveDialog({
        filters: copyFilters(projectFilters),
        defaultPath: `${directory}/${DEFAULT_PROJECT_FILE_NAME}`,
      });
    },

    async getBackendUrl() {
      return BACKEND_URL;
    },

    async getServiceSecret() {
      return String(await invoke("get_service_secret"));
    },

    async encryptString(data) {
      return (await invoke("encrypt_string", { data })) as string;
    },

    async decryptString(encrypted) {
      return (await invoke("decrypt_string", { encrypted })) as string;
    },

    async ensureModel(modelName) {
      await invoke("ensure_model", { modelName });
    },

    async transcribe(filePath, modelName, language, jobId) {
      const args: Record<string, unknown> = { filePath, modelName };
      if (language !== undefined && language !== null) args.language = language;
      if (jobId !== undefined) args.jobId = jobId;
      return (await invoke("transcribe_audio", args)) as TranscriptionResult;
    },

    async transcriptionProgress(jobId) {
      return readTranscriptionProgress(await invoke("transcription_progress", { jobId }));
    },

    async cancelTranscription(jobId) {
      return (await invoke("cancel_transcription", { jobId })) === true;
    },

    async readFile(path) {
      return shell.readTextFile(path);
    },

    async writeFile(path, text) {
      await shell.writeTextFile(path, text);
      return true;
    },

    async listModels() {
      return (await invoke("list_models")) as ModelInfo[];
    },

    async deleteModel(path) {
      await invoke("delete_model", { path });
    },

    async logError(message, stack, componentStack) {
      // The host requires all three keys, so missing texts are sent empty.
      await invoke("log_error", {
        message: message ?? "",
        stack: stack ?? "",
        componentStack: componentStack ?? "",
      });
    },

    async writeAutosave(data) {
      await invoke("write_autosave", { data });
    },

    async readAutosave() {
      const text = await invoke("read_autosave");
      return typeof text === "string" ? text : null;
    },

    async deleteAutosave() {
      await invoke("delete_autosave");
    },

    async isBackgroundRemovalAvailable() {
      return (await invoke("is_background_removal_available")) === true;
    },

    async isDeepFilterAvailable() {
      return (await invoke("is_deepfilter_available")) === true;
    },

    async showInFolder(path) {
      await invoke("show_in_folder", { path });
    },
  };
}

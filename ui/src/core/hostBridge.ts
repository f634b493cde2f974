// The user interface's single way out of its window: host commands, file dialogs,
// whole-file text access and the processing service's address and secret. Failures of the host
// reach the caller unchanged; a cancelled dialog is not a failure and gives null.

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
  saveProject(): Promise<string | null>;
  getBackendUrl(): Promise<string>;
  /** This launch's processing-service secret; rejects when the host was started without one. */
  getServiceSecret(): Promise<string>;
  encryptString(data: string): Promise<string>;
  decryptString(encrypted: string): Promise<string>;
  ensureModel(modelName: string): Promise<void>;
  transcribe(filePath: string, modelName: string, language?: string | null): Promise<TranscriptionResult>;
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

    async saveProject() {
      const directory = await projectsDirectory();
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

    async transcribe(filePath, modelName, language) {
      const args: Record<string, unknown> = { filePath, modelName };
      if (language !== undefined && language !== null) args.language = language;
      return (await invoke("transcribe_audio", args)) as TranscriptionResult;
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
  };
}

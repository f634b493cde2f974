// The object the host installs on the window before the page loads. Only the host
// bridge (hostBridge.ts) may use it.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface DialogOptions {
  filters: DialogFilter[];
  /** A file to propose, or a folder to start in. */
  defaultPath?: string | null;
}

export interface QuilloraShell {
  /** Runs a host command; rejects with an Error whose message is exactly the host's text. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Open-file dialog for one file; null when cancelled. */
  openDialog(options: DialogOptions): Promise<string | null>;
  /** Save dialog; null when cancelled. */
  saveDialog(options: DialogOptions): Promise<string | null>;
  /** Whole file, decoded as UTF-8. */
  readTextFile(path: string): Promise<string>;
  /** Whole file, encoded as UTF-8 and replaced atomically. */
  writeTextFile(path: string, contents: string): Promise<void>;
  /** Present only under test automation; the bridge never uses it. */
  automation?: unknown;
}

declare global {
  interface Window {
    quillora: QuilloraShell;
  }
}

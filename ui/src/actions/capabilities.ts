// What actions work with, declared here so that actions depend on the editor core alone:
// the shell builds an `ActionContext` from its services, and panels that need more (the
// export, the AI panel, the timeline) make their actions with it in hand and register
// them while they are shown. Nothing here imports the shell or a feature folder.

import type { ZoneKind } from "../core/documentTypes";
import type { EditorState, EditorStore } from "../core/editorStore";
import type { Shuttle } from "./shuttle";

/** The side panels, in toolbar order. */
export const PANEL_NAMES = [
  "zones",
  "silence",
  "markers",
  "music",
  "append",
  "ai",
  "export",
  "settings",
  "help",
] as const;
export type PanelName = (typeof PANEL_NAMES)[number];

/** A store actions read and follow: the window's stores are Zustand stores, which have these. */
export interface ReadableStore<T> {
  getState(): T;
  subscribe(listener: () => void): () => void;
}

/** What actions read of the shell's view state. */
export interface ShellViewState {
  activePanel: PanelName | null;
  zoneModes: Readonly<Record<ZoneKind, boolean>>;
  /** The values new gain and speed zones get (the toolbar's fields). */
  newGainDb: number;
  newSpeed: number;
  fileMenuOpen: boolean;
  /** The keyboard shortcut reference sheet is shown. */
  referenceSheetOpen: boolean;
  /** A re-transcription of selected words is in flight. */
  retranscribing: boolean;
}

/** What actions change of the shell's view. */
export interface ShellViewControls extends ShellViewState {
  togglePanel(name: PanelName): void;
  openPanel(name: PanelName): void;
  /** Switches the kind's mode and turns the other three off. */
  toggleZoneMode(kind: ZoneKind): void;
  setFileMenuOpen(open: boolean): void;
  toggleReferenceSheet(): void;
  /** Shows a modal message box. */
  showMessage(text: string): void;
}

/** Whether a language-model request is working on the words. */
export interface AiActivity {
  isProcessing: boolean;
}

/** What `enabled`, `active` and `buttonLabel` look at: the window's stores as they are now. */
export interface ActionState {
  editor: EditorState;
  shell: ShellViewState;
  ai: AiActivity;
}

/** The flows behind the File menu and the transcript's reprocessing; each reports its own failures. */
export interface FileFlows {
  openFile(): void;
  newProject(): void;
  loadProject(): void;
  importTranscript(): void;
  save(): Promise<boolean>;
  saveAs(): Promise<boolean>;
  /** The keyboard's save: quiet, and only when there is a transcript. */
  keyboardSave(): Promise<void>;
  /** Closes the window, behind the unsaved-changes guard. */
  quit(): void;
  /** Transcribe the open media again, after the user confirms. */
  requestReprocess(): void;
}

/** What `perform` works with. */
export interface ActionContext {
  editor: EditorStore;
  shell: ReadableStore<ShellViewControls>;
  /** The language-model requests' activity (the AI settings store in the window). */
  ai: ReadableStore<AiActivity>;
  flows: FileFlows;
  /** The window's media element while the player is shown. */
  player: { readonly element: HTMLMediaElement | null };
  /** The J/K/L shuttle; the player's rate for speed zones goes through it. */
  shuttle: Shuttle;
  /** Presses the transcript editor's "Find". */
  find: { request(): void };
  /** Re-transcribes the selected words through the processing service. */
  retranscribe(): void | Promise<void>;
  /** Requests to the processing service (it adds the service's secret). */
  fetch: typeof fetch;
  /** Logs an error nobody else reports: a failed `perform`'s. */
  reportError(error: unknown): void;
}

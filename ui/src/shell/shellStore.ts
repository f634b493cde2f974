// The shell's own view state: which side panel is open, the zone modes, the values for
// new gain and speed zones, the chosen speech model, the open overlays, a running
// re-transcription and the processing service's connection. None of it is part of the
// document.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { PanelName } from "../actions";
import type { ZoneKind } from "../core/documentTypes";
import type { RecoveryOffer } from "../core/recovery";
import { DEFAULT_NEW_GAIN_DB, DEFAULT_NEW_SPEED, gainFromField, speedFromField } from "./toolbarFields";

export { PANEL_NAMES, type PanelName } from "../actions";

export const DEFAULT_SPEECH_MODEL = "base";

/** A transcription that failed for want of its Whisper model, offered again with the built-in recogniser. */
export interface BuiltInRecogniserOffer {
  /** The failure as the message box tells it. */
  message: string;
  /** The media it was for: the offer lapses once other media is open. */
  path: string;
}

/** A short note that something happened, shown without stopping the user (unlike a message box). */
export interface ShellNotice {
  text: string;
  /** Takes the change back; the notice then offers "Undo". */
  undo?: () => void;
}

export type ZoneModes = Readonly<Record<ZoneKind, boolean>>;
export const ALL_MODES_OFF: ZoneModes = Object.freeze({ cut: false, mute: false, gain: false, speed: false });

export interface ShellState {
  activePanel: PanelName | null;
  zoneModes: ZoneModes;
  newGainDb: number;
  newSpeed: number;
  chosenModel: string;
  fileMenuOpen: boolean;
  reprocessConfirmOpen: boolean;
  /** The keyboard shortcut reference sheet is shown. */
  referenceSheetOpen: boolean;
  /** A re-transcription of selected words is in flight (one at a time). */
  retranscribing: boolean;
  disconnected: boolean;
  /** The autosave offered back at start, while its prompt is open. */
  recoveryOffer: RecoveryOffer | null;
  /** Message boxes waiting to be read, oldest first. */
  messages: readonly string[];
  /** The note shown at the foot of the window, if any; a new one replaces it. */
  notice: ShellNotice | null;
  builtInOffer: BuiltInRecogniserOffer | null;
  /** Words a panel points out in the transcript (the AI panel's filler words under review). */
  flaggedWords: ReadonlySet<number>;

  togglePanel(name: PanelName): void;
  openPanel(name: PanelName): void;
  closePanel(): void;
  /** Switches the kind's mode and turns the other three off. */
  toggleZoneMode(kind: ZoneKind): void;
  clearZoneModes(): void;
  setNewGainFromField(text: string): void;
  setNewSpeedFromField(text: string): void;
  setChosenModel(name: string): void;
  setFileMenuOpen(open: boolean): void;
  setReprocessConfirmOpen(open: boolean): void;
  toggleReferenceSheet(): void;
  closeReferenceSheet(): void;
  setRetranscribing(running: boolean): void;
  setDisconnected(disconnected: boolean): void;
  setRecoveryOffer(offer: RecoveryOffer | null): void;
  showMessage(text: string): void;
  dismissMessage(): void;
  showNotice(notice: ShellNotice): void;
  /** Takes the notice away; given one, only if that one is still shown. */
  dismissNotice(notice?: ShellNotice): void;
  setBuiltInOffer(offer: BuiltInRecogniserOffer | null): void;
  setFlaggedWords(indices: Iterable<number>): void;
}

export type ShellStore = StoreApi<ShellState>;

const NO_FLAGGED_WORDS: ReadonlySet<number> = new Set();

export function createShellStore(): ShellStore {
  return createStore<ShellState>()((set, get) => ({
    activePanel: null,
    zoneModes: ALL_MODES_OFF,
    newGainDb: DEFAULT_NEW_GAIN_DB,
    newSpeed: DEFAULT_NEW_SPEED,
    chosenModel: DEFAULT_SPEECH_MODEL,
    fileMenuOpen: false,
    reprocessConfirmOpen: false,
    referenceSheetOpen: false,
    retranscribing: false,
    disconnected: false,
    recoveryOffer: null,
    messages: [],
    notice: null,
    builtInOffer: null,
    flaggedWords: NO_FLAGGED_WORDS,

    togglePanel: (name) => set({ activePanel: get().activePanel === name ? null : name }),
    openPanel: (name) => set({ activePanel: name }),
    closePanel: () => set({ activePanel: null }),
    toggleZoneMode: (kind) => set({ zoneModes: { ...ALL_MODES_OFF, [kind]: !get().zoneModes[kind] } }),
    clearZoneModes: () => {
      if (Object.values(get().zoneModes).some(Boolean)) set({ zoneModes: ALL_MODES_OFF });
    },
    setNewGainFromField: (text) => set({ newGainDb: gainFromField(text) }),
    setNewSpeedFromField: (text) => set({ newSpeed: speedFromField(text) }),
    setChosenModel: (name) => {
      if (typeof name === "string" && name !== "") set({ chosenModel: name });
    },
    setFileMenuOpen: (open) => set({ fileMenuOpen: open }),
    setReprocessConfirmOpen: (open) => set({ reprocessConfirmOpen: open }),
    toggleReferenceSheet: () => set({ referenceSheetOpen: !get().referenceSheetOpen }),
    closeReferenceSheet: () => {
      if (get().referenceSheetOpen) set({ referenceSheetOpen: false });
    },
    setRetranscribing: (running) => set({ retranscribing: running }),
    setDisconnected: (disconnected) => {
      if (get().disconnected !== disconnected) set({ disconnected });
    },
    setRecoveryOffer: (offer) => set({ recoveryOffer: offer }),
    showMessage: (text) => set({ messages: [...get().messages, text] }),
    dismissMessage: () => set({ messages: get().messages.slice(1) }),
    showNotice: (notice) => set({ notice }),
    dismissNotice: (notice) => {
      const shown = get().notice;
      if (shown !== null && (notice === undefined || notice === shown)) set({ notice: null });
    },
    setBuiltInOffer: (offer) => set({ builtInOffer: offer }),
    setFlaggedWords: (indices) => {
      const next = new Set(indices);
      const current = get().flaggedWords;
      if (next.size === current.size && [...next].every((index) => current.has(index))) return;
      set({ flaggedWords: next.size === 0 ? NO_FLAGGED_WORDS : next });
    },
  }));
}

// The editor's single store: the document being edited, the playback, selection and
// progress state around it, and every operation that changes them. Operations never
// change a list or record in place, so views detect change by identity and earlier
// states stay intact for the undo history. Invalid input is refused silently.
//
// The operations come in parts (store/): the document as a whole, the transcript, the
// zones, what the export adds around the edit; this file adds the view state's setters,
// the kept stretches and the undo history, and puts them together.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { KeepSegment } from "./documentTypes";
import { getKeepSegments, type SoundEnvelope } from "./editDecisions";
import { createIdCounters } from "./document/idCounters";
import {
  attachDocumentHistory,
  type DocumentHistory,
  type HistoryGroup,
  type HistoryIntent,
} from "./store/documentHistory";
import { documentOperations, type DocumentOperations } from "./store/documentOperations";
import { initialFields, type EditorFields, type MediaEnvelope } from "./store/editorState";
import { isFiniteNumber, type OperationContext } from "./store/operationContext";
import { outputOperations, type OutputOperations } from "./store/outputOperations";
import {
  clampPreviewPadding,
  readZonePreviewPadding,
  writeItem,
  ZONE_PREVIEW_PADDING_KEY,
  type SettingsStore,
} from "./store/settingsStore";
import { transcriptOperations, type TranscriptOperations } from "./store/transcriptOperations";
import { zoneOperations, type ZoneOperations } from "./store/zoneOperations";

export type { EditorDocument, EditorFields, EditorViewState } from "./store/editorState";
export type { HistoryGroup, HistoryIntent } from "./store/documentHistory";
export type { ProjectDocument } from "./document/projectFile";
export type { LoadProjectOptions } from "./store/documentOperations";
export type { ApplySilenceTrimRequest, ApplySilenceTrimResult } from "./store/zoneOperations";

/** Setters of the view state around the document: playback, selection, progress, the service. */
export interface ViewOperations {
  setBackendUrl(url: string): void;
  /** Kept through New Project, Open File and Load Project: it lasts as long as the launch. */
  setServiceSecret(secret: string): void;
  setExportedAudioPath(path: string | null): void;
  setCurrentTime(seconds: number): void;
  setDuration(seconds: number): void;
  setIsPlaying(playing: boolean): void;
  setSelectedWordIndices(indices: number[]): void;
  setHoveredWordIndex(index: number | null): void;
  setTranscriptionModel(name: string | null): void;
  setMarkInTime(seconds: number | null): void;
  setMarkOutTime(seconds: number | null): void;
  clearMarkRange(): void;
  /** Ending a transcription (false) also clears its note. */
  setTranscribing(transcribing: boolean, progress?: number | null, status?: string): void;
  setTranscriptionNote(note: string): void;
  setExporting(exporting: boolean, progress?: number): void;
  setZonePreviewPaddingSeconds(seconds: number): void;
  /** The loaded recording's envelope (or null when none is loaded); not part of the document. */
  setSoundEnvelope(envelope: MediaEnvelope | null): void;
}

export interface HistoryOperations {
  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** The label of the step undo would take back, or null for a single operation's step. */
  undoLabel(): string | null;
  redoLabel(): string | null;
  /**
   * Runs `change` (which calls operations of this store) with its changes taken by the
   * undo history as the intent says, and returns its result: `{ history: "record", label }`
   * makes one labelled step of them all, "replace" folds them into the last step, "ignore"
   * records nothing. Nested calls join the outermost one.
   */
  change<T>(intent: HistoryIntent, change: () => T): T;
  /**
   * Opens one undo step that lasts across events, for a drag: every update until `end()`
   * joins it; `cancel()` puts the document back as it was at the start.
   */
  beginGesture(label: string): HistoryGroup;
}

export interface EditorReads {
  /**
   * The kept stretches (`editDecisions/keepSegments`), with the open recording's envelope when it
   * is loaded; worked out again only when the words, the cuts, the duration or the envelope change.
   */
  getKeepSegments(): readonly KeepSegment[];
}

export type EditorOperations = ViewOperations &
  DocumentOperations &
  TranscriptOperations &
  ZoneOperations &
  OutputOperations &
  HistoryOperations &
  EditorReads;

export type EditorState = EditorFields & EditorOperations;
export type EditorStore = StoreApi<EditorState>;

export interface EditorStoreOptions {
  /** Where the zone preview padding is kept (the web view's settings in the app). */
  settings: SettingsStore;
  now?: () => Date;
}

function viewOperations({ get, set }: OperationContext, settings: SettingsStore): ViewOperations {
  return {
    setBackendUrl: (url) => set({ backendUrl: url }),
    setServiceSecret: (secret) => {
      if (typeof secret === "string") set({ serviceSecret: secret });
    },
    setExportedAudioPath: (path) => set({ exportedAudioPath: path }),
    setCurrentTime: (seconds) => set({ currentTime: seconds }),
    setDuration: (seconds) => set({ duration: seconds }),
    setSoundEnvelope: (envelope) => set({ soundEnvelope: envelope }),
    setIsPlaying: (playing) => set({ isPlaying: playing }),
    setSelectedWordIndices: (indices) => set({ selectedWordIndices: indices }),
    setHoveredWordIndex: (index) => set({ hoveredWordIndex: index }),
    setTranscriptionModel: (name) => {
      if (typeof name === "string" && name !== "") set({ transcriptionModel: name });
    },
    setMarkInTime: (seconds) => {
      if (seconds === null || isFiniteNumber(seconds)) set({ markInTime: seconds });
    },
    setMarkOutTime: (seconds) => {
      if (seconds === null || isFiniteNumber(seconds)) set({ markOutTime: seconds });
    },
    clearMarkRange: () => set({ markInTime: null, markOutTime: null }),
    setTranscribing: (transcribing, progress, status) => {
      const next = {
        isTranscribing: transcribing,
        transcriptionProgress: progress === undefined ? (transcribing ? 0 : 100) : progress,
        transcriptionStatus: status ?? (transcribing ? "Transcribing..." : ""),
        transcriptionNote: transcribing ? get().transcriptionNote : "",
      };
      // A running transcription reports its progress several times a second, mostly unchanged.
      const now = get();
      if ((Object.keys(next) as Array<keyof typeof next>).every((key) => next[key] === now[key])) return;
      set(next);
    },
    setTranscriptionNote: (note) => {
      if (typeof note === "string" && note !== get().transcriptionNote) set({ transcriptionNote: note });
    },
    setExporting: (exporting, progress) =>
      set({ isExporting: exporting, exportProgress: progress ?? (exporting ? 0 : 100) }),
    setZonePreviewPaddingSeconds: (seconds) => {
      if (!isFiniteNumber(seconds)) return;
      const padding = clampPreviewPadding(seconds);
      writeItem(settings, ZONE_PREVIEW_PADDING_KEY, String(padding));
      set({ zonePreviewPaddingSeconds: padding });
    },
  };
}

function historyOperations(history: DocumentHistory): HistoryOperations {
  return {
    undo: () => history.undo(),
    redo: () => history.redo(),
    canUndo: () => history.canUndo(),
    canRedo: () => history.canRedo(),
    undoLabel: () => history.undoLabel(),
    redoLabel: () => history.redoLabel(),
    change: (intent, change) => history.change(intent, change),
    beginGesture: (label) => history.beginGroup(label),
  };
}

/** The player reads the keep segments on every displayed frame; the inputs are never mutated, so the last list stays right while they are the same objects. */
function keepSegmentReads(get: () => EditorFields): EditorReads {
  let last: {
    words: EditorFields["words"];
    cuts: EditorFields["cutRanges"];
    duration: number;
    envelope: SoundEnvelope | null;
    segments: readonly KeepSegment[];
  } | null = null;
  return {
    getKeepSegments: () => {
      const { words, cutRanges, duration, soundEnvelope, videoPath } = get();
      // An envelope left from the recording open before counts for nothing.
      const envelope = soundEnvelope?.mediaPath === videoPath ? soundEnvelope.envelope : null;
      if (
        last &&
        last.words === words &&
        last.cuts === cutRanges &&
        last.duration === duration &&
        last.envelope === envelope
      ) {
        return last.segments;
      }
      const segments = Object.freeze(
        getKeepSegments(words, cutRanges, duration, envelope).map((s) => Object.freeze(s)),
      );
      last = { words, cuts: cutRanges, duration, envelope, segments };
      return segments;
    },
  };
}

export function createEditorStore(options: EditorStoreOptions): EditorStore {
  const { settings } = options;
  const now = options.now ?? (() => new Date());
  return createStore<EditorState>()((set, get, store) => {
    const history = attachDocumentHistory(store);
    const context: OperationContext = { get, set, ids: createIdCounters(), now, change: history.change };
    const zones = zoneOperations(context);
    return {
      ...initialFields(readZonePreviewPadding(settings)),
      ...viewOperations(context, settings),
      ...documentOperations(context),
      ...transcriptOperations(context, zones),
      ...zones,
      ...outputOperations(context),
      ...historyOperations(history),
      ...keepSegmentReads(get),
    };
  });
}

// The fields of the editor's state: the document (what undo restores and project files
// carry, described field by field in ../document/fields.ts) and the view state around it
// (playback, selection, progress).

import { initialDocument, type EditorDocument } from "../document/fields";
import type { SoundEnvelope } from "../editDecisions/quietPoints";
import { BACKEND_URL } from "../hostBridge";
import { serviceMediaUrl } from "../serviceAccess";

export type { EditorDocument } from "../document/fields";

export interface EditorViewState {
  currentTime: number;
  duration: number;
  isPlaying: boolean;
  markInTime: number | null;
  markOutTime: number | null;
  selectedWordIndices: number[];
  hoveredWordIndex: number | null;
  isTranscribing: boolean;
  /** Per cent of the running transcription's current stage; null while not known. */
  transcriptionProgress: number | null;
  transcriptionStatus: string;
  /** The speech engine's note on the running transcription (why the built-in recogniser runs); "" for none. */
  transcriptionNote: string;
  isExporting: boolean;
  exportProgress: number;
  backendUrl: string;
  /** This launch's processing-service secret ("" until the host has told it); see serviceAccess.ts. */
  serviceSecret: string;
  zonePreviewPaddingSeconds: number;
  /** The loudness of the recording at `mediaPath`, once its waveform is loaded: cuts made from words end in its quiet moments. */
  soundEnvelope: MediaEnvelope | null;
}

export interface MediaEnvelope {
  mediaPath: string;
  envelope: SoundEnvelope;
}

export type EditorFields = EditorDocument & EditorViewState;

export function initialFields(zonePreviewPaddingSeconds: number): EditorFields {
  return {
    ...initialDocument(),
    currentTime: 0,
    duration: 0,
    isPlaying: false,
    markInTime: null,
    markOutTime: null,
    selectedWordIndices: [],
    hoveredWordIndex: null,
    isTranscribing: false,
    transcriptionProgress: 0,
    transcriptionStatus: "",
    transcriptionNote: "",
    isExporting: false,
    exportProgress: 0,
    backendUrl: BACKEND_URL,
    serviceSecret: "",
    zonePreviewPaddingSeconds,
    soundEnvelope: null,
  };
}

/**
 * The URL from which the media element plays a file: the processing service streams it. With the
 * service's secret (a media element cannot send it as a header) it ends in `&secret=…`.
 */
export function mediaUrlFor(backendUrl: string, path: string, serviceSecret = ""): string {
  return serviceMediaUrl({ backendUrl, serviceSecret }, "/file", { path });
}

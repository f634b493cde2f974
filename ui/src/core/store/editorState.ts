// The fields of the editor's state: the document (what undo restores and project files
// carry, described field by field in ../document/fields.ts) and the view state around it
// (playback, selection, progress).

import { initialDocument, type EditorDocument } from "../document/fields";
import { BACKEND_URL } from "../hostBridge";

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
  transcriptionProgress: number;
  transcriptionStatus: string;
  isExporting: boolean;
  exportProgress: number;
  backendUrl: string;
  zonePreviewPaddingSeconds: number;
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
    isExporting: false,
    exportProgress: 0,
    backendUrl: BACKEND_URL,
    zonePreviewPaddingSeconds,
  };
}

/** The URL from which the media element plays a file: the processing service streams it. */
export function mediaUrlFor(backendUrl: string, path: string): string {
  return `${backendUrl}/file?path=${encodeURIComponent(path)}`;
}

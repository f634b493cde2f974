// The fields of the editor's state: the document (what undo restores and project files
// carry) and the view state around it (playback, selection, progress).

import type {
  AdditionalClip,
  BackgroundMusic,
  CutRange,
  GainRange,
  MuteRange,
  Segment,
  SilenceTrimGroup,
  SpeedRange,
  TimelineMarker,
  Word,
  ZoomConfig,
} from "../documentTypes";
import { BACKEND_URL } from "../hostBridge";
import { serviceMediaUrl } from "../serviceAccess";

export interface EditorDocument {
  projectFilePath: string | null;
  videoPath: string | null;
  videoUrl: string | null;
  exportedAudioPath: string | null;
  words: Word[];
  segments: Segment[];
  cutRanges: CutRange[];
  muteRanges: MuteRange[];
  gainRanges: GainRange[];
  speedRanges: SpeedRange[];
  globalGainDb: number;
  silenceTrimGroups: SilenceTrimGroup[];
  timelineMarkers: TimelineMarker[];
  transcriptionModel: string | null;
  language: string;
  zoomConfig: ZoomConfig;
  additionalClips: AdditionalClip[];
  backgroundMusic: BackgroundMusic | null;
}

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
  /** This launch's processing-service secret ("" until the host has told it); see serviceAccess.ts. */
  serviceSecret: string;
  zonePreviewPaddingSeconds: number;
}

export type EditorFields = EditorDocument & EditorViewState;

/** The document fields, the only ones the undo history records and restores. */
export const DOCUMENT_FIELDS = [
  "projectFilePath",
  "videoPath",
  "videoUrl",
  "exportedAudioPath",
  "words",
  "segments",
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "globalGainDb",
  "silenceTrimGroups",
  "timelineMarkers",
  "transcriptionModel",
  "language",
  "zoomConfig",
  "additionalClips",
  "backgroundMusic",
] as const satisfies readonly (keyof EditorDocument)[];

export const INITIAL_ZOOM_CONFIG: ZoomConfig = Object.freeze({
  enabled: false,
  zoomFactor: 1,
  panX: 0,
  panY: 0,
});

export function initialFields(zonePreviewPaddingSeconds: number): EditorFields {
  return {
    projectFilePath: null,
    videoPath: null,
    videoUrl: null,
    exportedAudioPath: null,
    words: [],
    segments: [],
    cutRanges: [],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    silenceTrimGroups: [],
    timelineMarkers: [],
    transcriptionModel: null,
    language: "",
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
    serviceSecret: "",
    zonePreviewPaddingSeconds,
    zoomConfig: INITIAL_ZOOM_CONFIG,
    additionalClips: [],
    backgroundMusic: null,
  };
}

/**
 * The URL from which the media element plays a file: the processing service streams it. With the
 * service's secret (a media element cannot send it as a header) it ends in `&secret=…`.
 */
export function mediaUrlFor(backendUrl: string, path: string, serviceSecret = ""): string {
  return serviceMediaUrl({ backendUrl, serviceSecret }, "/file", { path });
}

export function pickDocument(fields: EditorDocument): EditorDocument {
  const document = {} as Record<keyof EditorDocument, unknown>;
  for (const key of DOCUMENT_FIELDS) document[key] = fields[key];
  return document as EditorDocument;
}

export function documentChanged(next: EditorDocument, previous: EditorDocument): boolean {
  return DOCUMENT_FIELDS.some((key) => next[key] !== previous[key]);
}

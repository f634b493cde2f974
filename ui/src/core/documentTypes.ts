// Records of the editing document. All times are seconds on the source media's time axis.

export interface Word {
  word: string;
  start: number;
  end: number;
  /** 0..1; 0 or absent means the recogniser gave no confidence. */
  confidence?: number;
  speaker?: string;
  /** Fields the recogniser adds are carried along untouched. */
  [extra: string]: unknown;
}

/** A segment as delivered by transcription or stored in a project file. */
export interface SegmentRecord {
  id: number;
  start: number;
  end: number;
  text: string;
  words: Word[];
  speaker?: string;
  [extra: string]: unknown;
}

/** A segment as held by the editor: it also knows where its words start in the flat list. */
export interface Segment extends SegmentRecord {
  globalStartIndex: number;
}

export interface TranscriptionResult {
  words: Word[];
  segments: SegmentRecord[];
  language: string;
}

export interface TimeRange {
  start: number;
  end: number;
}

export interface CutRange extends TimeRange {
  id: string;
  /** Present only on cuts made by a silence-trim group. */
  trimGroupId?: string;
}

export interface MuteRange extends TimeRange {
  id: string;
}

export interface GainRange extends TimeRange {
  id: string;
  gainDb: number;
}

export interface SpeedRange extends TimeRange {
  id: string;
  speed: number;
}

export type ZoneKind = "cut" | "mute" | "gain" | "speed";

export interface PauseRange extends TimeRange {
  duration: number;
}

export interface SilenceTrimSettings {
  minSilenceMs: number;
  silenceDb: number;
  /** Positive values shrink the cut at its start, negative values widen it. */
  preBufferMs: number;
  /** Positive values shrink the cut at its end, negative values widen it. */
  postBufferMs: number;
}

export interface SilenceTrimGroup {
  id: string;
  sourceRanges: PauseRange[];
  settings: SilenceTrimSettings;
  createdAt: string;
  updatedAt: string;
}

export interface TimelineMarker {
  id: string;
  time: number;
  label: string;
  color: string;
}

export interface Chapter {
  markerId: string;
  label: string;
  startTime: number;
}

export interface ZoomConfig {
  enabled: boolean;
  zoomFactor: number;
  panX: number;
  panY: number;
}

export interface AdditionalClip {
  id: string;
  path: string;
  label: string;
}

export interface BackgroundMusic {
  path: string;
  volumeDb: number;
  duckingEnabled: boolean;
  duckingDb: number;
  duckingAttackMs: number;
  duckingReleaseMs: number;
}

export interface KeepSegment {
  start: number;
  end: number;
}

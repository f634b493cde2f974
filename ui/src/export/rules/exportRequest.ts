// The bodies posted to the processing service's /export and /export/timeline. Both start
// from the same edit (the source, the output, the stretches to keep and the zone lists),
// so a timeline describes exactly what the video export renders. Optional keys are left out
// rather than sent empty.

import type {
  AdditionalClip,
  BackgroundMusic,
  CutRange,
  GainRange,
  KeepSegment,
  MuteRange,
  SpeedRange,
  TimeRange,
  Word,
} from "../../core/documentTypes";
import { isSortedByStart } from "../../core/editDecisions/coveredWords";
import type { TimelineFormat } from "./exportFiles";
import type { ExportOptions } from "./exportOptions";

/** The parts of the document an export reads. */
export interface ExportDocument {
  videoPath: string;
  words: readonly Word[];
  cutRanges: readonly CutRange[];
  muteRanges: readonly MuteRange[];
  gainRanges: readonly GainRange[];
  speedRanges: readonly SpeedRange[];
  globalGainDb: number;
  additionalClips: readonly AdditionalClip[];
  backgroundMusic: BackgroundMusic | null;
}

/** What both exports are told of the edit: where from, where to, what is kept and changed. */
export interface EditRequest {
  input_path: string;
  output_path: string;
  keep_segments: KeepSegment[];
  mute_ranges?: TimeRange[];
  gain_ranges?: Array<TimeRange & { gain_db: number }>;
  speed_ranges?: Array<TimeRange & { speed: number }>;
}

export interface ExportRequest extends EditRequest {
  global_gain_db: number;
  words?: Word[];
  deleted_indices?: number[];
  mode: ExportOptions["mode"];
  resolution: ExportOptions["resolution"];
  format: ExportOptions["format"];
  enhanceAudio: boolean;
  normalize_loudness: boolean;
  normalize_target_lufs: number;
  captions: "none" | "burn-in" | "sidecar";
  captions_format?: "srt" | "vtt";
  zoom?: ExportOptions["zoom"];
  additional_clips?: string[];
  background_music?: BackgroundMusic;
  remove_background?: true;
  background_replacement?: ExportOptions["backgroundReplacement"];
  background_replacement_value?: string;
}

export interface TimelineRequest extends EditRequest {
  format: TimelineFormat;
}

/** The words as captions timed on the edited video, as the service lays them out. */
export interface CaptionsRequest extends EditRequest {
  words: Word[];
  deleted_indices: number[];
  captions_format: "srt" | "vtt";
}

export function buildCaptionsRequest(
  document: Pick<
    ExportDocument,
    "videoPath" | "words" | "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges"
  >,
  keepSegments: readonly KeepSegment[],
  outputPath: string,
  captionsFormat: CaptionsRequest["captions_format"],
): CaptionsRequest {
  return {
    ...buildEditRequest(document, keepSegments, outputPath),
    words: [...document.words],
    deleted_indices: deletedWordIndices(document.words, document.cutRanges),
    captions_format: captionsFormat,
  };
}

/** The edit both requests share: the zone lists only when the document has zones. */
export function buildEditRequest(
  document: Pick<ExportDocument, "videoPath" | "muteRanges" | "gainRanges" | "speedRanges">,
  keepSegments: readonly KeepSegment[],
  outputPath: string,
): EditRequest {
  const request: EditRequest = {
    input_path: document.videoPath,
    output_path: outputPath,
    keep_segments: keepSegments.map(({ start, end }) => ({ start, end })),
  };
  if (document.muteRanges.length > 0) {
    request.mute_ranges = document.muteRanges.map(({ start, end }) => ({ start, end }));
  }
  if (document.gainRanges.length > 0) {
    request.gain_ranges = document.gainRanges.map(({ start, end, gainDb }) => ({
      start,
      end,
      gain_db: gainDb,
    }));
  }
  if (document.speedRanges.length > 0) {
    request.speed_ranges = document.speedRanges.map(({ start, end, speed }) => ({ start, end, speed }));
  }
  return request;
}

export function buildTimelineRequest(
  document: Pick<ExportDocument, "videoPath" | "muteRanges" | "gainRanges" | "speedRanges">,
  keepSegments: readonly KeepSegment[],
  format: TimelineFormat,
  outputPath: string,
): TimelineRequest {
  return { ...buildEditRequest(document, keepSegments, outputPath), format };
}

export function buildExportRequest(
  document: ExportDocument,
  keepSegments: readonly KeepSegment[],
  options: ExportOptions,
  outputPath: string,
): ExportRequest {
  const request: ExportRequest = {
    ...buildEditRequest(document, keepSegments, outputPath),
    global_gain_db: document.globalGainDb,
    mode: options.mode,
    resolution: options.resolution,
    format: options.format,
    enhanceAudio: options.enhanceAudio,
    normalize_loudness: options.normalizeAudio,
    normalize_target_lufs: options.normalizeTarget,
    captions: options.captions === "sidecar-vtt" ? "sidecar" : options.captions,
  };
  if (options.captions === "sidecar-vtt") request.captions_format = "vtt";
  if (options.captions !== "none") {
    request.words = [...document.words];
    request.deleted_indices = deletedWordIndices(document.words, document.cutRanges);
  }
  if (options.zoom.enabled) {
    const { enabled, zoomFactor, panX, panY } = options.zoom;
    request.zoom = { enabled, zoomFactor, panX, panY };
  }
  if (document.additionalClips.length > 0) {
    request.additional_clips = document.additionalClips.map((clip) => clip.path);
  }
  if (document.backgroundMusic !== null) {
    const { path, volumeDb, duckingEnabled, duckingDb, duckingAttackMs, duckingReleaseMs } =
      document.backgroundMusic;
    request.background_music = {
      path,
      volumeDb,
      duckingEnabled,
      duckingDb,
      duckingAttackMs,
      duckingReleaseMs,
    };
  }
  if (options.removeBackground) {
    request.remove_background = true;
    request.background_replacement = options.backgroundReplacement || "blur";
    request.background_replacement_value = options.backgroundReplacementValue || "";
  }
  return request;
}

/**
 * The indices of the words lying wholly inside some cut, each once: cuts in list order,
 * indices rising within each. Words in time order are found by binary search, so a long
 * transcript with many cuts costs O(m log n + k), not O(m × n).
 */
export function deletedWordIndices(words: readonly Word[], cuts: readonly TimeRange[]): number[] {
  const seen = new Uint8Array(words.length);
  const found: number[] = [];
  const take = (index: number) => {
    if (seen[index]) return;
    seen[index] = 1;
    found.push(index);
  };
  const sorted = isSortedByStart(words);
  for (const cut of cuts) {
    const first = sorted ? firstStartAtOrAfter(words, cut.start) : 0;
    for (let i = first; i < words.length; i++) {
      const word = words[i];
      if (sorted && word.start > cut.end) break;
      if (word.start >= cut.start && word.end <= cut.end) take(i);
    }
  }
  return found;
}

function firstStartAtOrAfter(words: readonly Word[], time: number): number {
  let low = 0;
  let high = words.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (words[mid].start < time) low = mid + 1;
    else high = mid;
  }
  return low;
}

// The body posted to the processing service's /export: the source, the stretches to keep
// and every effect. Optional keys are left out rather than sent empty.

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

export interface ExportRequest {
  input_path: string;
  output_path: string;
  keep_segments: KeepSegment[];
  mute_ranges?: TimeRange[];
  gain_ranges?: Array<TimeRange & { gain_db: number }>;
  speed_ranges?: Array<TimeRange & { speed: number }>;
  global_gain_db: number;
  words?: Word[];
  deleted_indices?: number[];
  mode: ExportOptions["mode"];
  resolution: ExportOptions["resolution"];
  format: ExportOptions["format"];
  enhanceAudio: boolean;
  normalize_loudness: boolean;
  normalize_target_lufs: number;
  captions: ExportOptions["captions"];
  zoom?: ExportOptions["zoom"];
  additional_clips?: string[];
  background_music?: BackgroundMusic;
  remove_background?: true;
  background_replacement?: ExportOptions["backgroundReplacement"];
  background_replacement_value?: string;
}

export function buildExportRequest(
  document: ExportDocument,
  keepSegments: readonly KeepSegment[],
  options: ExportOptions,
  outputPath: string,
): ExportRequest {
  const request: ExportRequest = {
    input_path: document.videoPath,
    output_path: outputPath,
    keep_segments: keepSegments.map(({ start, end }) => ({ start, end })),
    global_gain_db: document.globalGainDb,
    mode: options.mode,
    resolution: options.resolution,
    format: options.format,
    enhanceAudio: options.enhanceAudio,
    normalize_loudness: options.normalizeAudio,
    normalize_target_lufs: options.normalizeTarget,
    captions: options.captions,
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

// The export panel's own options: their values, labels and defaults, and the rule that
// tells an audio-only source from a video. Nothing here is saved with the project.

import { extensionOf } from "../../core/projectPaths";

export type ExportMode = "fast" | "reencode";
/** "source": the recording's own frame size, so nothing is scaled unless asked. */
export type ExportResolution = "source" | "720p" | "1080p" | "4k";
export type ExportFormat = "mp4" | "mov" | "webm" | "wav" | "mp3" | "m4a";
/** Captions burnt into the picture, or written beside the export as SRT ("sidecar") or WebVTT. */
export type CaptionsChoice = "none" | "burn-in" | "sidecar" | "sidecar-vtt";
export type BackgroundReplacement = "blur" | "color" | "image";

export interface ExportZoom {
  enabled: boolean;
  zoomFactor: number;
  panX: number;
  panY: number;
}

export interface ExportOptions {
  mode: ExportMode;
  resolution: ExportResolution;
  format: ExportFormat;
  enhanceAudio: boolean;
  captions: CaptionsChoice;
  normalizeAudio: boolean;
  normalizeTarget: number;
  zoom: ExportZoom;
  removeBackground: boolean;
  backgroundReplacement: BackgroundReplacement;
  backgroundReplacementValue: string;
}

export interface Choice<T> {
  value: T;
  label: string;
}

const AUDIO_ONLY_EXTENSIONS = new Set([".wav", ".mp3", ".flac", ".m4a", ".ogg", ".aac", ".wma"]);

/** A source is audio-only when its extension, in any letter case, is one of the sound formats. */
export function isAudioOnlySource(videoPath: string | null): boolean {
  return videoPath !== null && AUDIO_ONLY_EXTENSIONS.has(extensionOf(videoPath).toLowerCase());
}

export const DEFAULT_ZOOM: ExportZoom = Object.freeze({ enabled: false, zoomFactor: 1.25, panX: 0, panY: 0 });
export const ZOOM_FACTOR_LIMITS = { min: 1, max: 3, step: 0.05 } as const;
export const PAN_LIMITS = { min: -1, max: 1, step: 0.05 } as const;

export function defaultExportOptions(audioOnly: boolean): ExportOptions {
  return {
    mode: audioOnly ? "reencode" : "fast",
    resolution: "source",
    format: audioOnly ? "wav" : "mp4",
    enhanceAudio: false,
    captions: "none",
    normalizeAudio: false,
    normalizeTarget: -14,
    zoom: DEFAULT_ZOOM,
    removeBackground: false,
    backgroundReplacement: "blur",
    backgroundReplacementValue: "",
  };
}

export const RESOLUTION_CHOICES: readonly Choice<ExportResolution>[] = [
  { value: "720p", label: "720p (HD)" },
  { value: "1080p", label: "1080p (Full HD)" },
  { value: "4k", label: "4K (Ultra HD)" },
];

export interface FrameSize {
  width: number;
  height: number;
}

const SHORT_SIDES: Record<Exclude<ExportResolution, "source">, number> = {
  "720p": 720,
  "1080p": 1080,
  "4k": 2160,
};

const even = (value: number) => Math.max(2, Math.round(value / 2) * 2);
const sizeText = (size: FrameSize) => `${size.width}×${size.height}`;

/**
 * The frame a resolution gives a source of `size`: the named length on the shorter side
 * (a portrait recording stays portrait), the aspect ratio kept, both sides even, as the
 * renderer sizes it.
 */
export function outputFrameSize(resolution: ExportResolution, size: FrameSize): FrameSize {
  if (resolution === "source") return { width: even(size.width), height: even(size.height) };
  const short = SHORT_SIDES[resolution];
  return size.width >= size.height
    ? { width: even((short * size.width) / size.height), height: short }
    : { width: short, height: even((short * size.height) / size.width) };
}

/** The sizes offered: the source's own first (named with its size once known), then the presets. */
export function resolutionChoices(source: FrameSize | null): readonly Choice<ExportResolution>[] {
  const own = source ? `Source (${sizeText(source)})` : "Source size";
  return [{ value: "source", label: own }, ...RESOLUTION_CHOICES];
}

/** What the panel says when the chosen size is larger than the source's, else null. */
export function upscaleNote(resolution: ExportResolution, source: FrameSize | null): string | null {
  if (resolution === "source" || source === null) return null;
  const output = outputFrameSize(resolution, source);
  if (Math.min(output.width, output.height) <= Math.min(source.width, source.height)) return null;
  return `Upscales the ${sizeText(source)} recording to ${sizeText(output)}: the picture gets no sharper, the file larger.`;
}

const VIDEO_FORMAT_CHOICES: readonly Choice<ExportFormat>[] = [
  { value: "mp4", label: "MP4 (H.264)" },
  { value: "mov", label: "MOV (QuickTime)" },
  { value: "webm", label: "WebM (VP9)" },
];

// What podcasters publish: MP3 plays everywhere, M4A (AAC) is smaller at the same quality.
// Both are 128 kb/s for one channel and 192 kb/s for two. A video exported to one of these
// keeps only its sound.
const SOUND_FORMAT_CHOICES: readonly Choice<ExportFormat>[] = [
  { value: "mp3", label: "MP3 (Podcast audio)" },
  { value: "m4a", label: "M4A (AAC audio)" },
  { value: "wav", label: "WAV (Uncompressed)" },
];

const SOUND_ONLY_FORMATS: ReadonlySet<ExportFormat> = new Set(
  SOUND_FORMAT_CHOICES.map((choice) => choice.value),
);

/** Whether a format holds sound only, so the export drops the picture. */
export function isSoundOnlyFormat(format: ExportFormat): boolean {
  return SOUND_ONLY_FORMATS.has(format);
}

/** The formats offered: the video containers, then the sound-only ones for any source. */
export function formatChoices(): readonly Choice<ExportFormat>[] {
  return [...VIDEO_FORMAT_CHOICES, ...SOUND_FORMAT_CHOICES];
}

export const LOUDNESS_TARGETS: readonly Choice<number>[] = [
  { value: -14, label: "YouTube (-14 LUFS)" },
  { value: -16, label: "Spotify (-16 LUFS)" },
  { value: -23, label: "Broadcast (-23 LUFS)" },
  { value: -11, label: "Loud (-11 LUFS)" },
  { value: -9, label: "Very Loud (-9 LUFS)" },
];

export const CAPTION_CHOICES: readonly Choice<CaptionsChoice>[] = [
  { value: "none", label: "No captions" },
  { value: "burn-in", label: "Burn-in (permanent)" },
  { value: "sidecar", label: "Sidecar SRT file" },
  { value: "sidecar-vtt", label: "Sidecar WebVTT file" },
];

export const REPLACEMENT_CHOICES: readonly Choice<BackgroundReplacement>[] = [
  { value: "blur", label: "Blur background" },
  { value: "color", label: "Solid color" },
  { value: "image", label: "Custom image" },
];

export const DEFAULT_BACKGROUND_COLOUR = "#00FF00";

export const BURN_IN_NEEDS_PICTURE =
  "Captions cannot be burnt into a sound-only export. Choose a sidecar file or “No captions”.";
export const IMAGE_NOT_CHOSEN = "Choose a background image before exporting.";

/**
 * Why an export with these options cannot start, or null when it can. Caught here so the
 * user learns it before choosing a file, not after the service has read the request.
 */
export function exportBlocker(options: ExportOptions, audioOnly: boolean): string | null {
  if (options.captions === "burn-in" && (audioOnly || isSoundOnlyFormat(options.format))) {
    return BURN_IN_NEEDS_PICTURE;
  }
  if (
    !audioOnly &&
    options.removeBackground &&
    options.backgroundReplacement === "image" &&
    options.backgroundReplacementValue.trim() === ""
  ) {
    return IMAGE_NOT_CHOSEN;
  }
  return null;
}

export const TIMELINE_NEEDS_MEDIA = "Open a recording to export its timeline.";
export const TIMELINE_WAITS_FOR_EXPORT = "A timeline can be exported once the video export has finished.";

/** Why a timeline cannot be exported now, or null when it can. */
export function timelineBlocker(editor: { videoPath: string | null; isExporting: boolean }): string | null {
  if (editor.videoPath === null) return TIMELINE_NEEDS_MEDIA;
  if (editor.isExporting) return TIMELINE_WAITS_FOR_EXPORT;
  return null;
}

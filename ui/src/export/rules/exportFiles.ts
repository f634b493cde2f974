// The names and dialog filters the export panel proposes when asking where to write.

import type { DialogFilter } from "../../core/hostShell";
import { replaceExtension } from "../../core/projectPaths";
import type { ExportFormat } from "./exportOptions";

const FORMAT_FILTER_NAMES: Record<ExportFormat, string> = {
  mp4: "MP4",
  mov: "MOV",
  webm: "WebM",
  wav: "WAV Audio",
  mp3: "MP3 Audio",
  m4a: "M4A Audio",
};

/**
 * The proposed output: the source's extension replaced by "_edited." and the chosen
 * format's own extension, so an MOV export is not proposed under a ".mp4" name, and a
 * timeline lies beside the video ("talk_edited.mlt" next to "talk_edited.mp4").
 */
export function defaultExportPath(videoPath: string, format: ExportFormat | TimelineFormat): string {
  return replaceExtension(videoPath, `_edited.${format}`);
}

export function exportFilters(format: ExportFormat): DialogFilter[] {
  return [{ name: FORMAT_FILTER_NAMES[format] ?? "File", extensions: [format] }];
}

export type TranscriptFormat = "txt" | "srt" | "edited-srt" | "edited-vtt";

export const TRANSCRIPT_FORMAT_CHOICES: ReadonlyArray<{ value: TranscriptFormat; label: string }> = [
  { value: "txt", label: "Plain Text (.txt)" },
  { value: "srt", label: "Subtitles (.srt)" },
  { value: "edited-srt", label: "Subtitles for the edited video (.srt)" },
  { value: "edited-vtt", label: "WebVTT for the edited video (.vtt)" },
];

interface TranscriptFile {
  suffix: string;
  filter: DialogFilter;
}

// Subtitles timed on the edited video are proposed beside the proposed video export
// ("talk_edited.srt" next to "talk_edited.mp4"), where video players look for them.
const TRANSCRIPT_FILES: Record<TranscriptFormat, TranscriptFile> = {
  txt: { suffix: "_transcript.txt", filter: { name: "Text File", extensions: ["txt"] } },
  srt: { suffix: "_transcript.srt", filter: { name: "SRT Subtitles", extensions: ["srt"] } },
  "edited-srt": { suffix: "_edited.srt", filter: { name: "SRT Subtitles", extensions: ["srt"] } },
  "edited-vtt": { suffix: "_edited.vtt", filter: { name: "WebVTT Subtitles", extensions: ["vtt"] } },
};

export function defaultTranscriptPath(videoPath: string, format: TranscriptFormat): string {
  return replaceExtension(videoPath, TRANSCRIPT_FILES[format].suffix);
}

export function transcriptFilters(format: TranscriptFormat): DialogFilter[] {
  const { filter } = TRANSCRIPT_FILES[format];
  return [{ name: filter.name, extensions: [...filter.extensions] }];
}

/**
 * Timelines other editors open: a Shotcut project ("mlt", its own MLT XML), a Kdenlive project
 * (MLT XML laid out as Kdenlive reads it), CMX 3600 EDL, FCPXML (Final Cut Pro). The format is
 * also the file's extension.
 */
export type TimelineFormat = "mlt" | "kdenlive" | "edl" | "fcpxml";

export const TIMELINE_FORMAT_CHOICES: ReadonlyArray<{ value: TimelineFormat; label: string }> = [
  { value: "mlt", label: "Shotcut (MLT, .mlt)" },
  { value: "kdenlive", label: "Kdenlive (MLT, .kdenlive)" },
  { value: "edl", label: "CMX 3600 EDL (.edl)" },
  { value: "fcpxml", label: "Final Cut Pro XML (.fcpxml)" },
];

const TIMELINE_FILTER_NAMES: Record<TimelineFormat, string> = {
  mlt: "Shotcut Project",
  kdenlive: "Kdenlive Project",
  edl: "CMX 3600 EDL",
  fcpxml: "Final Cut Pro XML",
};

export function timelineFilters(format: TimelineFormat): DialogFilter[] {
  return [{ name: TIMELINE_FILTER_NAMES[format], extensions: [format] }];
}

export const IMAGE_FILTERS: readonly DialogFilter[] = [
  { name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp"] },
  { name: "All Files", extensions: ["*"] },
];

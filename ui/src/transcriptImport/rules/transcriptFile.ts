// Which kind of transcript a file holds: subtitles (.srt, .vtt) give timed cues, anything
// else is plain text to be timed by the speech engine. The extension decides; a file
// with another extension is recognised by its content.

import { parseSrt, parseVtt, type SubtitleCue } from "./subtitleCues";

export type TranscriptFile = { kind: "cues"; cues: SubtitleCue[] } | { kind: "text"; text: string };

function extensionOf(path: string): string {
  const name = path.split(/[/\\]/).pop() ?? "";
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

const SRT_TIMING = /^\s*(\d+:)?\d{1,2}:\d{1,2}[,.]\d{1,3}\s*-->/m;

/** Reads the file's text as subtitles or plain text; subtitle errors are TranscriptFileError. */
export function readTranscriptFile(path: string, text: string): TranscriptFile {
  const extension = extensionOf(path);
  const body = text.replace(/^\uFEFF/, "");
  if (
    extension === "vtt" ||
    (extension !== "srt" && extension !== "txt" && /^WEBVTT([ \t\r\n]|$)/.test(body))
  ) {
    return { kind: "cues", cues: parseVtt(text) };
  }
  if (extension === "srt" || (extension !== "txt" && SRT_TIMING.test(body))) {
    return { kind: "cues", cues: parseSrt(text) };
  }
  return { kind: "text", text };
}

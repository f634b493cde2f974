// The transcript written without rendering: plain text, SRT timed on the source, and
// subtitles (SRT or WebVTT) timed on the edited video.

import type { KeepSegment, SpeedRange, Word } from "../../core/documentTypes";
import { buildOutputTimeline, placeOnOutput } from "./outputTimeline";

export const WORDS_PER_CUE = 8;

export interface Cue {
  start: number;
  end: number;
  text: string;
}

/** The words not deleted, in order. `deleted` flags words by index. */
function keptWords(words: readonly Word[], deleted: ArrayLike<number>): Word[] {
  return words.filter((_, index) => !deleted[index]);
}

/** The kept words joined by one space, without a final line break. */
export function plainTranscript(words: readonly Word[], deleted: ArrayLike<number>): string {
  return keptWords(words, deleted)
    .map((word) => word.word)
    .join(" ");
}

/** Cues of eight kept words each, timed on the source: cuts do not shift them. */
export function sourceTimedCues(words: readonly Word[], deleted: ArrayLike<number>): Cue[] {
  const kept = keptWords(words, deleted);
  const cues: Cue[] = [];
  for (let i = 0; i < kept.length; i += WORDS_PER_CUE) {
    const group = kept.slice(i, i + WORDS_PER_CUE);
    cues.push({
      start: group[0].start,
      end: group[group.length - 1].end,
      text: group.map((word) => word.word).join(" "),
    });
  }
  return cues;
}

/**
 * Cues of up to eight kept words timed on the edited video. A cue never runs across a
 * cut: the next keep segment starts a new cue. Words cut off entirely are not heard and
 * are left out, as are words with no text; line breaks inside a word become spaces, since
 * a blank line would end the cue.
 */
export function editedTimingCues(
  words: readonly Word[],
  deleted: ArrayLike<number>,
  keepSegments: readonly KeepSegment[],
  speedZones: readonly SpeedRange[],
): Cue[] {
  const timeline = buildOutputTimeline(keepSegments, speedZones);
  const cues: Cue[] = [];
  let count = 0;
  let segment = -1;
  words.forEach((word, index) => {
    const text = word.word.split(/\s+/).filter(Boolean).join(" ");
    if (deleted[index] || text === "") return;
    const placed = placeOnOutput(timeline, word.start, word.end);
    if (placed === null) return;
    const current = cues[cues.length - 1];
    if (!current || placed.segment !== segment || count >= WORDS_PER_CUE) {
      cues.push({ start: placed.start, end: Math.max(placed.start, placed.end), text });
      segment = placed.segment;
      count = 1;
      return;
    }
    current.end = Math.max(current.end, placed.end);
    current.text += ` ${text}`;
    count++;
  });
  return cues;
}

/**
 * A time as HH:MM:SS followed by the separator and milliseconds, each part rounded down.
 * The milliseconds are taken from the whole time, so 1.001 s gives 001 and not the 000
 * that the binary fraction 0.000999… would give.
 */
export function subtitleTime(seconds: number, separator: "," | "."): string {
  const totalMs = Math.floor(Math.max(0, seconds) * 1000 + 1e-6);
  const ms = totalMs % 1000;
  const totalSeconds = Math.floor(totalMs / 1000);
  const pad = (value: number, width = 2) => String(value).padStart(width, "0");
  const hours = Math.floor(totalSeconds / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  return `${pad(hours)}:${pad(minutes)}:${pad(totalSeconds % 60)}${separator}${pad(ms, 3)}`;
}

/** Numbered cues separated by empty lines; the text ends with one line break. */
export function formatSrt(cues: readonly Cue[]): string {
  const lines: string[] = [];
  cues.forEach((cue, index) => {
    lines.push(
      String(index + 1),
      `${subtitleTime(cue.start, ",")} --> ${subtitleTime(cue.end, ",")}`,
      cue.text,
      "",
    );
  });
  return lines.join("\n");
}

/** WebVTT cue text may not hold "<" or a bare "&"; "-->" would read as a timing line. */
function vttText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

export function formatWebVtt(cues: readonly Cue[]): string {
  const blocks = cues.map(
    (cue) => `${subtitleTime(cue.start, ".")} --> ${subtitleTime(cue.end, ".")}\n${vttText(cue.text)}\n`,
  );
  return ["WEBVTT\n", ...blocks].join("\n");
}

// The transcript written without rendering: plain text and SRT timed on the source.
// Subtitles timed on the edited video come from the processing service, which lays the
// words out on the exported file's own frames (`POST /export/captions`).

import type { Word } from "../../core/documentTypes";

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

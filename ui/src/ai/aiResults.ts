// The answers of the language-model requests, read leniently: entries the panel could not
// show or act on are dropped rather than failing the whole answer.

import type { Word } from "../core/documentTypes";

export interface FillerWord {
  /** Position in the editor's `words` when the detection ran. */
  index: number;
  word: string;
  reason: string;
}

export interface FillerResult {
  fillerWords: FillerWord[];
}

export interface ClipSuggestion {
  title: string;
  startTime: number;
  endTime: number;
  reason: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export function parseFillerResult(answer: unknown): FillerResult {
  const list = isRecord(answer) && Array.isArray(answer.fillerWords) ? answer.fillerWords : [];
  const fillerWords: FillerWord[] = [];
  for (const item of list) {
    if (!isRecord(item) || !Number.isInteger(item.index) || (item.index as number) < 0) continue;
    fillerWords.push({ index: item.index as number, word: text(item.word), reason: text(item.reason) });
  }
  return { fillerWords };
}

/** The answer's `clips`, or none when it has no list. */
export function parseClipSuggestions(answer: unknown): ClipSuggestion[] {
  const list = isRecord(answer) && Array.isArray(answer.clips) ? answer.clips : [];
  const clips: ClipSuggestion[] = [];
  for (const item of list) {
    if (!isRecord(item) || !isFiniteNumber(item.startTime) || !isFiniteNumber(item.endTime)) continue;
    if (item.endTime <= item.startTime) continue;
    clips.push({
      title: text(item.title),
      startTime: item.startTime,
      endTime: item.endTime,
      reason: text(item.reason),
    });
  }
  return clips;
}

/**
 * The transcript word a filler word names, or null when the transcript has changed since
 * the detection so that the index no longer holds that word (the text is compared when
 * the answer gave one): acting on it would cut the wrong word.
 */
export function fillerTarget(words: readonly Word[], filler: FillerWord): Word | null {
  const word = words[filler.index];
  if (!word) return null;
  if (filler.word !== "" && word.word !== filler.word) return null;
  return word;
}

/** The result without the filler word at that index; null once nothing is left to review. */
export function withoutFillerWord(result: FillerResult, index: number): FillerResult | null {
  const fillerWords = result.fillerWords.filter((filler) => filler.index !== index);
  return fillerWords.length === 0 ? null : { ...result, fillerWords };
}

/** The indices "Apply All" cuts, highest first, each once; stale entries are left out. */
export function applyOrder(words: readonly Word[], fillerWords: readonly FillerWord[]): number[] {
  const indices = new Set<number>();
  for (const filler of fillerWords) if (fillerTarget(words, filler)) indices.add(filler.index);
  return [...indices].sort((a, b) => b - a);
}

/** "12s": a clip's length rounded to whole seconds. */
export function clipLengthText(clip: ClipSuggestion): string {
  return `${Math.round(clip.endTime - clip.startTime)}s`;
}

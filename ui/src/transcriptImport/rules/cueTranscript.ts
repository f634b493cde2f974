// Turns timed cues into a transcript: one segment per cue, the cue's words timed by
// spreading the cue's span over them in proportion to their length in characters (a long
// word takes longer to say than a short one). Words from a file are taken as certain:
// confidence 1.

import type { SegmentRecord, TranscriptionResult, Word } from "../../core/documentTypes";
import { TranscriptFileError, type SubtitleCue } from "./subtitleCues";

/** The words of a text: runs of non-space characters holding at least one letter or digit. */
export function wordsOfText(text: string): string[] {
  return text.split(/\s+/).filter((token) => /[\p{L}\p{N}]/u.test(token));
}

/** Gives the words consecutive spans filling start..end, each as long as its share of characters. */
export function spreadWords(words: readonly string[], start: number, end: number): Word[] {
  const lengths = words.map((word) => [...word].length);
  const total = lengths.reduce((sum, length) => sum + length, 0);
  const span = Math.max(0, end - start);
  let before = 0;
  return words.map((word, index) => {
    const wordStart = start + (span * before) / total;
    before += lengths[index];
    // The last word ends exactly at the end, free of rounding.
    const wordEnd = index === words.length - 1 ? Math.max(start, end) : start + (span * before) / total;
    return { word, start: wordStart, end: wordEnd, confidence: 1 };
  });
}

/** Builds a segment record from its words, numbered id. */
export function segmentOf(id: number, words: Word[], speaker?: string): SegmentRecord {
  const segment: SegmentRecord = {
    id,
    start: words[0].start,
    end: words[words.length - 1].end,
    text: words.map((word) => word.word).join(" "),
    words,
  };
  if (speaker !== undefined) segment.speaker = speaker;
  return segment;
}

/**
 * Puts cues in time order and makes their spans follow one another: cues that start
 * together become one, and a cue that overlaps the next one ends where the next begins,
 * so the words of the transcript stay in time order.
 */
export function orderCues(cues: readonly SubtitleCue[]): SubtitleCue[] {
  const sorted = cues.map((cue, index) => ({ cue, index }));
  sorted.sort((a, b) => a.cue.start - b.cue.start || a.index - b.index);
  const merged: SubtitleCue[] = [];
  for (const { cue } of sorted) {
    const last = merged[merged.length - 1];
    if (last && last.start === cue.start) {
      merged[merged.length - 1] = {
        ...last,
        end: Math.max(last.end, cue.end),
        text: `${last.text} ${cue.text}`,
      };
    } else {
      merged.push(cue);
    }
  }
  return merged.map((cue, index) => {
    const next = merged[index + 1];
    return next && next.start < cue.end ? { ...cue, end: next.start } : cue;
  });
}

/** The transcript of a subtitle file's cues; refuses a file without any words. */
export function transcriptFromCues(cues: readonly SubtitleCue[], language: string): TranscriptionResult {
  const segments: SegmentRecord[] = [];
  for (const cue of orderCues(cues)) {
    const words = wordsOfText(cue.text);
    if (words.length === 0) continue;
    segments.push(segmentOf(segments.length, spreadWords(words, cue.start, cue.end), cue.speaker));
  }
  if (segments.length === 0) throw new TranscriptFileError("the file holds no subtitle text");
  return { words: segments.flatMap((segment) => segment.words), segments, language };
}

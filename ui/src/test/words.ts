import { joinWords } from "../core/document/transcriptLists";
import type { SegmentRecord, Word } from "../core/documentTypes";

/** Builds words from [text, start, end] triples. */
export function makeWords(...triples: Array<[string, number, number]>): Word[] {
  return triples.map(([word, start, end]) => ({ word, start, end, confidence: 0.9 }));
}

/** Words A 0.5–1.0, B 1.2–1.6, C 2.0–2.4. */
export const ABC = makeWords(["A", 0.5, 1.0], ["B", 1.2, 1.6], ["C", 2.0, 2.4]);

/** A small deterministic random generator, so property checks repeat exactly. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** `words` in segments of `perSegment`, numbered from 0, each with its words' text. */
export function inSegments(words: Word[], perSegment: number): SegmentRecord[] {
  const segments: SegmentRecord[] = [];
  for (let first = 0; first < words.length; first += perSegment) {
    const part = words.slice(first, first + perSegment);
    segments.push({
      id: segments.length,
      start: part[0].start,
      end: part.at(-1)!.end,
      text: joinWords(part),
      words: part,
    });
  }
  return segments;
}

// A synthetic long document for the benchmarks: evenly spaced words in segments of 20,
// zones spread over the whole media, and pauses between words for the silence trimmer.

import type { PauseRange, SegmentRecord, Word } from "../src/core/documentTypes";
import type { EditorStore } from "../src/core/editorStore";
import { inSegments } from "../src/test/words";

const WORD_LENGTH = 0.3;
const WORD_GAP = 0.1;
const WORDS_PER_SEGMENT = 20;

export function syntheticWords(count: number): Word[] {
  return Array.from({ length: count }, (_, i) => ({
    word: `word${i}`,
    start: i * (WORD_LENGTH + WORD_GAP),
    end: i * (WORD_LENGTH + WORD_GAP) + WORD_LENGTH,
    confidence: 0.5 + (i % 50) / 100,
  }));
}

export function syntheticSegments(words: Word[]): SegmentRecord[] {
  return inSegments(words, WORDS_PER_SEGMENT);
}

/** Pauses in the gaps after every stride-th word. */
export function syntheticPauses(words: Word[], count: number): PauseRange[] {
  const stride = Math.floor(words.length / count);
  return Array.from({ length: count }, (_, i) => {
    const word = words[i * stride];
    return { start: word.end, end: word.end + WORD_GAP, duration: WORD_GAP };
  });
}

/** Fills the store with the words and zoneCount zones (a quarter of each kind), each over 1–4 words. */
export function fillDocument(store: EditorStore, wordCount: number, zoneCount: number): void {
  const words = syntheticWords(wordCount);
  const s = store.getState();
  s.loadVideo("/media/long-talk.mp4");
  s.setTranscription({ words, segments: syntheticSegments(words), language: "en" });
  s.setDuration(words[words.length - 1].end + 1);
  const stride = Math.floor(wordCount / zoneCount);
  for (let i = 0; i < zoneCount; i++) {
    const first = words[i * stride + 1];
    const last = words[Math.min(wordCount - 1, i * stride + 1 + (i % 4))];
    switch (i % 4) {
      case 0:
        s.addCutRange(first.start, last.end);
        break;
      case 1:
        s.addMuteRange(first.start, last.end);
        break;
      case 2:
        s.addGainRange(first.start, last.end, 3);
        break;
      default:
        s.addSpeedRange(first.start, last.end, 1.5);
    }
  }
}

// The store's transcript operations: a transcription's words taken in, words corrected or
// replaced, and words deleted (a cut over their time, the words themselves stay).

import type { TranscriptionResult, Word } from "../documentTypes";
import { getWordAtTime, indicesNamingWords, selectionSpan } from "../editDecisions";
import { replaceWordText, segmentsBySpeaker, withGlobalStartIndices } from "../document/transcriptLists";
import { warnAssertion } from "../assertions";
import type { OperationContext } from "./operationContext";
import type { ZoneOperations } from "./zoneOperations";

export interface TranscriptOperations {
  setTranscription(result: TranscriptionResult): void;
  updateWordText(index: number, text: string): void;
  replaceWordRange(startIndex: number, endIndex: number, newWords: Word[]): void;
  deleteWordRange(startIndex: number, endIndex: number): void;
  deleteSelectedWords(): void;
  getWordAtTime(seconds: number): number;
}

export function transcriptOperations(
  { get, set }: OperationContext,
  zones: Pick<ZoneOperations, "addCutRange">,
): TranscriptOperations {
  return {
    setTranscription: (result) => {
      if (!Array.isArray(result?.words) || result.words.length === 0) {
        set({ words: [], segments: [], selectedWordIndices: [] });
        return;
      }
      set({
        words: result.words,
        segments: withGlobalStartIndices(Array.isArray(result.segments) ? result.segments : []),
        language: typeof result.language === "string" ? result.language : "",
        selectedWordIndices: [],
      });
    },

    updateWordText: (index, text) => {
      const { words, segments } = get();
      if (!Number.isInteger(index) || index < 0 || index >= words.length) return;
      if (typeof text !== "string" || text === "") return;
      set(replaceWordText(words, segments, index, text));
    },

    replaceWordRange: (startIndex, endIndex, newWords) => {
      const { words } = get();
      const isIndex = (i: number) => Number.isInteger(i) && i >= 0 && i < words.length;
      if (!isIndex(startIndex)) warnAssertion("replaceWordRange: startIndex out of bounds");
      if (!isIndex(endIndex)) warnAssertion("replaceWordRange: endIndex out of bounds");
      if (startIndex > endIndex) warnAssertion("replaceWordRange: startIndex > endIndex");
      if (!isIndex(startIndex) || !isIndex(endIndex) || startIndex > endIndex) return;
      const spliced = [
        ...words.slice(0, startIndex),
        ...(Array.isArray(newWords) ? newWords : []),
        ...words.slice(endIndex + 1),
      ];
      set({ words: spliced, segments: segmentsBySpeaker(spliced), selectedWordIndices: [] });
    },

    deleteWordRange: (startIndex, endIndex) => {
      const { words } = get();
      const first = Number.isInteger(startIndex) ? words[startIndex] : undefined;
      const last = Number.isInteger(endIndex) ? words[endIndex] : undefined;
      if (first && last) zones.addCutRange(first.start, last.end);
    },

    deleteSelectedWords: () => {
      const { selectedWordIndices, words } = get();
      if (selectedWordIndices.length === 0) return;
      const valid = indicesNamingWords(words, selectedWordIndices);
      if (valid.length < selectedWordIndices.length) {
        warnAssertion("deleteSelectedWords: selection holds indices outside the words");
      }
      const span = selectionSpan(words, valid);
      if (span) zones.addCutRange(span.start, span.end);
      set({ selectedWordIndices: [] });
    },

    getWordAtTime: (seconds) => getWordAtTime(get().words, seconds),
  };
}

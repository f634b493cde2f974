// Re-transcription of a stretch of the recording by the processing service.

import type { Word } from "../../core/documentTypes";
import { serviceFailureMessage } from "../../core/serviceFailure";

export const RETRANSCRIBE_FAILED = "Re-transcribe failed";

/** Quoted words longer than this are shortened with "…" in the note. */
const QUOTED_LENGTH = 60;

function quoted(words: readonly Word[]): string {
  const text = words
    .map((word) => word.word.trim())
    .filter(Boolean)
    .join(" ");
  const shown = text.length > QUOTED_LENGTH ? `${text.slice(0, QUOTED_LENGTH - 1).trimEnd()}…` : text;
  return `“${shown}”`;
}

/** The note after a re-transcription: which words were replaced by which. */
export function replacedWordsText(oldWords: readonly Word[], newWords: readonly Word[]): string {
  if (!newWords.some((word) => word.word.trim() !== "")) return `Replaced ${quoted(oldWords)} with no words`;
  if (quoted(oldWords) === quoted(newWords))
    return `Re-transcribed ${quoted(oldWords)}: the words stayed the same`;
  return `Replaced ${quoted(oldWords)} with ${quoted(newWords)}`;
}

export interface SegmentRequest {
  backendUrl: string;
  filePath: string;
  start: number;
  end: number;
  /**
   * The transcript's language, when known: a recogniser that cannot do it then refuses
   * instead of answering words in another language.
   */
  language?: string;
  /**
   * The model the transcript came from ("pocketsphinx" for the built-in recogniser), so the
   * stretch's new words come from the same recogniser as the words around them.
   */
  model?: string;
}

/**
 * Words become part of the document, so each must have a text and finite times; a
 * malformed word would break the time lookups and the zones built on it.
 */
function isWord(value: unknown): value is Word {
  if (typeof value !== "object" || value === null) return false;
  const { word, start, end } = value as Record<string, unknown>;
  return (
    typeof word === "string" &&
    typeof start === "number" &&
    typeof end === "number" &&
    Number.isFinite(start) &&
    Number.isFinite(end)
  );
}

/** Asks the service for the words of the stretch; rejects with "Re-transcribe failed: …". */
export async function requestSegmentWords(
  { backendUrl, filePath, start, end, language, model }: SegmentRequest,
  fetchImpl: typeof fetch = fetch,
): Promise<Word[]> {
  const response = await fetchImpl(`${backendUrl}/transcribe/segment`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      file_path: filePath,
      start,
      end,
      ...(language ? { language } : {}),
      ...(model ? { model } : {}),
    }),
  });
  if (!response.ok) throw new Error(`${RETRANSCRIBE_FAILED}: ${await serviceFailureMessage(response)}`);
  const answer: unknown = await response.json();
  const words =
    typeof answer === "object" && answer !== null ? (answer as { words?: unknown }).words : undefined;
  if (!Array.isArray(words)) throw new Error(`${RETRANSCRIBE_FAILED}: the answer holds no word list`);
  if (!words.every(isWord)) throw new Error(`${RETRANSCRIBE_FAILED}: the answer holds a malformed word`);
  return words;
}

// Re-transcription of the selected stretch, one at a time.

import { useCallback, useRef, useState } from "react";
import { warnAssertion } from "../../core/assertions";
import type { EditorStore } from "../../core/editorStore";
import { RETRANSCRIBE_FAILED, requestSegmentWords } from "./retranscribe";
import { sortedIndices } from "./selectionRules";

export interface Retranscription {
  running: boolean;
  start(): Promise<void>;
}

export function useRetranscribe(
  store: EditorStore,
  showMessage: (text: string) => void,
  fetchImpl?: typeof fetch,
): Retranscription {
  const [running, setRunning] = useState(false);
  // The state above lags a render behind; this guard stops a second request at once.
  const runningRef = useRef(false);

  const start = useCallback(async () => {
    const { videoPath, selectedWordIndices, words, backendUrl, language } = store.getState();
    if (!videoPath || selectedWordIndices.length === 0 || runningRef.current) return;
    const finish = () => {
      runningRef.current = false;
      setRunning(false);
    };
    runningRef.current = true;
    setRunning(true);
    const sorted = sortedIndices(selectedWordIndices);
    const firstIndex = sorted[0];
    const lastIndex = sorted[sorted.length - 1];
    const first = words[firstIndex];
    const last = words[lastIndex];
    if (!first || !last) {
      warnAssertion("handleReTranscribe: sorted indices out of bounds");
      finish();
      return;
    }
    try {
      const newWords = await requestSegmentWords(
        { backendUrl, filePath: videoPath, start: first.start, end: last.end, language },
        fetchImpl ?? fetch,
      );
      // The answer belongs to the words it was asked for: if the recording or those
      // words changed meanwhile, splicing it in would put it in the wrong place.
      const now = store.getState();
      if (now.videoPath !== videoPath || now.words[firstIndex] !== first || now.words[lastIndex] !== last) {
        throw new Error(`${RETRANSCRIBE_FAILED}: the transcript changed while re-transcribing`);
      }
      now.replaceWordRange(firstIndex, lastIndex, newWords);
    } catch (error) {
      console.error("Re-transcribe error:", error);
      const message = error instanceof Error ? error.message : "";
      showMessage(message || RETRANSCRIBE_FAILED);
    } finally {
      finish();
    }
  }, [store, showMessage, fetchImpl]);

  return { running, start };
}

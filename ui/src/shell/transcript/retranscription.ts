// Re-transcription of the selected stretch, one at a time per window. Its running state
// lives in the shell's view state, where the selection bar's button reads it.

import { warnAssertion } from "../../core/assertions";
import { documentChanged, pickDocument } from "../../core/document/fields";
import type { EditorStore } from "../../core/editorStore";
import type { ShellStore } from "../shellStore";
import { replacedWordsText, RETRANSCRIBE_FAILED, requestSegmentWords } from "./retranscribe";
import { sortedIndices } from "./rules/selection";

export interface RetranscriptionDeps {
  editor: EditorStore;
  shell: ShellStore;
  fetch: typeof fetch;
}

/** Re-transcribes the selected words and splices the answer in; resolves when it has ended. */
export type Retranscribe = () => Promise<void>;

export function createRetranscription({ editor, shell, fetch }: RetranscriptionDeps): Retranscribe {
  // The shell's flag is set in the same call, so a second request is refused at once.
  const running = () => shell.getState().retranscribing;
  const setRunning = (value: boolean) => shell.getState().setRetranscribing(value);

  /**
   * Says what the stretch's words became, with "Undo" while the document is still as the
   * re-transcription left it (the note goes at the next change, since undo would then take
   * back that change instead).
   */
  const offerUndo = (text: string) => {
    const after = pickDocument(editor.getState());
    const notice = { text, undo: () => editor.getState().undo() };
    const stop = editor.subscribe((state) => {
      if (!documentChanged(state, after)) return;
      stop();
      shell.getState().dismissNotice(notice);
    });
    shell.getState().showNotice(notice);
  };

  return async () => {
    const { videoPath, selectedWordIndices, words, backendUrl, language, transcriptionModel } =
      editor.getState();
    if (!videoPath || selectedWordIndices.length === 0 || running()) return;
    setRunning(true);
    const sorted = sortedIndices(selectedWordIndices);
    const firstIndex = sorted[0];
    const lastIndex = sorted[sorted.length - 1];
    const first = words[firstIndex];
    const last = words[lastIndex];
    if (!first || !last) {
      warnAssertion("handleReTranscribe: sorted indices out of bounds");
      setRunning(false);
      return;
    }
    try {
      const newWords = await requestSegmentWords(
        {
          backendUrl,
          filePath: videoPath,
          start: first.start,
          end: last.end,
          language,
          model: transcriptionModel ?? undefined,
        },
        fetch,
      );
      // The answer belongs to the words it was asked for: if the recording or those
      // words changed meanwhile, splicing it in would put it in the wrong place.
      const now = editor.getState();
      if (now.videoPath !== videoPath || now.words[firstIndex] !== first || now.words[lastIndex] !== last) {
        throw new Error(`${RETRANSCRIBE_FAILED}: the transcript changed while re-transcribing`);
      }
      const oldWords = now.words.slice(firstIndex, lastIndex + 1);
      now.change({ history: "record", label: "Re-transcribe" }, () =>
        now.replaceWordRange(firstIndex, lastIndex, newWords),
      );
      offerUndo(replacedWordsText(oldWords, newWords));
    } catch (error) {
      console.error("Re-transcribe error:", error);
      const message = error instanceof Error ? error.message : "";
      shell.getState().showMessage(message || RETRANSCRIBE_FAILED);
    } finally {
      setRunning(false);
    }
  };
}

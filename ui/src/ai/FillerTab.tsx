// The "Filler Words" tab: custom filler words, detection, and the list of detected words
// to review one by one or all at once. While the list is shown its words are marked in
// the transcript; a click on one moves playback to it.

import { Check, Loader2, Scissors, Sparkles, X } from "lucide-react";
import { useEffect } from "react";
import { ActionButton } from "../actions/ActionButton";
import type { Word } from "../core/documentTypes";
import { APPLY_ALL_FILLERS, DETECT_FILLERS, DISMISS_FILLERS } from "./aiActions";
import { fillerTarget, type FillerResult } from "./aiResults";
import { ErrorBox } from "./ErrorBox";

/** What the tab does with one filler word, and with the text field and the transcript marks. */
export interface FillerActions {
  apply(index: number): void;
  dismiss(index: number): void;
  seek(index: number): void;
  setCustomFillerWords(text: string): void;
  /** Marks these words in the transcript; an empty list takes the marks away. */
  flag(indices: number[]): void;
}

export interface FillerTabProps {
  words: readonly Word[];
  customFillerWords: string;
  result: FillerResult | null;
  isProcessing: boolean;
  processingMessage: string;
  error: string | null;
  actions: FillerActions;
  /** Runs an action of the window (detection again for "Retry"). */
  run(actionId: string): void;
}

function FillerReview({
  words,
  result,
  actions,
}: {
  words: readonly Word[];
  result: FillerResult;
  actions: FillerActions;
}) {
  const { flag } = actions;
  useEffect(() => {
    flag(result.fillerWords.filter((filler) => fillerTarget(words, filler)).map((filler) => filler.index));
  }, [flag, result, words]);
  useEffect(() => () => flag([]), [flag]);

  const count = result.fillerWords.length;
  return (
    <div className="ai-result">
      <div className="ai-result__header">
        <span>Found {count} filler words</span>
        <div className="ai-result__actions">
          <ActionButton
            actionId={APPLY_ALL_FILLERS}
            className="button button--primary ai-small-button"
            icon={<Check size={14} aria-hidden />}
          />
          <ActionButton
            actionId={DISMISS_FILLERS}
            className="button ai-small-button"
            icon={<X size={14} aria-hidden />}
          />
        </div>
      </div>
      <ul className="ai-filler-list" aria-label="Detected filler words">
        {result.fillerWords.map((filler) => {
          const current = fillerTarget(words, filler) !== null;
          const word = filler.word || words[filler.index]?.word || "";
          return (
            <li key={filler.index} className="ai-filler">
              <button
                type="button"
                className="ai-filler__text"
                title={current ? "Go to this word" : "The transcript has changed here since the detection"}
                disabled={!current}
                onClick={() => actions.seek(filler.index)}
              >
                <span className="ai-filler__word">&quot;{word}&quot;</span>
                {filler.reason && <span className="ai-filler__reason">— {filler.reason}</span>}
              </button>
              <button
                type="button"
                className="ai-icon-button ai-icon-button--cut"
                aria-label={`Cut "${word}"`}
                title="Cut this word"
                disabled={!current}
                onClick={() => actions.apply(filler.index)}
              >
                <Scissors size={14} aria-hidden />
              </button>
              <button
                type="button"
                className="ai-icon-button"
                aria-label={`Keep "${word}"`}
                title="Keep this word and take it off the list"
                onClick={() => actions.dismiss(filler.index)}
              >
                <X size={14} aria-hidden />
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function FillerTab({
  words,
  customFillerWords,
  result,
  isProcessing,
  processingMessage,
  error,
  actions,
  run,
}: FillerTabProps) {
  return (
    <div className="ai-tab">
      <p className="ai-tab__intro">
        Use AI to detect and remove filler words like &quot;um&quot;, &quot;uh&quot;, &quot;like&quot;,
        &quot;you know&quot; from your transcript.
      </p>
      <label className="ai-field">
        <span className="ai-field__label">Custom filler words (comma-separated)</span>
        <input
          className="ai-field__input"
          type="text"
          value={customFillerWords}
          placeholder="e.g. okay, alright, anyway"
          onChange={(event) => actions.setCustomFillerWords(event.target.value)}
        />
      </label>
      <ActionButton
        actionId={DETECT_FILLERS}
        className="button button--primary ai-run-button"
        icon={
          isProcessing ? (
            <Loader2 size={16} className="ai-spin" aria-hidden />
          ) : (
            <Sparkles size={16} aria-hidden />
          )
        }
      >
        {isProcessing ? processingMessage : undefined}
      </ActionButton>
      {error !== null && <ErrorBox message={error} onRetry={() => run(DETECT_FILLERS)} />}
      {result && result.fillerWords.length > 0 && (
        <FillerReview words={words} result={result} actions={actions} />
      )}
      {result && result.fillerWords.length === 0 && (
        <p className="ai-tab__empty">No filler words detected.</p>
      )}
    </div>
  );
}

// Shown in the transcript pane while a transcription runs: its stage, how far it has come
// (a pulsing bar while that is not known), why a fallback recogniser runs, and Cancel.

import { useEditor, useServices } from "./ShellContext";
import { SpeechEngineNote } from "./SpeechEngineNote";
import { CANCELLING_STATUS } from "./transcriptionProgress";

const BAR_HEIGHTS = [35, 60, 45, 80, 55, 70, 40, 65, 50, 75, 40, 58];
const BAR_DELAY_MS = 75;

export function ProcessingView() {
  const { transcription, reportError } = useServices();
  const status = useEditor((state) => state.transcriptionStatus);
  const progress = useEditor((state) => state.transcriptionProgress);
  const note = useEditor((state) => state.transcriptionNote);
  const percent = progress === null ? null : Math.floor(progress);
  return (
    <div className="processing" role="status" aria-live="polite">
      <div className="processing__bars" aria-hidden="true">
        {BAR_HEIGHTS.map((height, index) => (
          <span
            key={index}
            className="processing__bar"
            style={{ height: `${height}%`, animationDelay: `${index * BAR_DELAY_MS}ms` }}
          />
        ))}
      </div>
      <h2 className="processing__title">Processing audio</h2>
      <p className="processing__status">{status || "Please wait..."}</p>
      <div className="processing__meter">
        <div
          className="processing__progress"
          role="progressbar"
          aria-label="Transcription progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent ?? undefined}
        >
          {percent === null ? (
            <div className="processing__progress-fill processing__progress-fill--unknown" />
          ) : (
            <div className="processing__progress-fill" style={{ width: `${percent}%` }} />
          )}
        </div>
        {percent !== null && <span className="processing__percent">{percent} %</span>}
      </div>
      {note && <p className="processing__note">{note}</p>}
      <button
        type="button"
        className="button processing__cancel"
        disabled={status === CANCELLING_STATUS}
        onClick={() => void transcription.cancel().catch(reportError)}
      >
        Cancel
      </button>
      {/* The note speaks for this run; the service's general line would contradict it. */}
      {!note && <SpeechEngineNote className="processing__engine" />}
    </div>
  );
}

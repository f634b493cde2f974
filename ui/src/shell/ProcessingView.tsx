// Shown in the transcript pane while a transcription runs.

import { useEditor } from "./ShellContext";
import { SpeechEngineNote } from "./SpeechEngineNote";

const BAR_HEIGHTS = [35, 60, 45, 80, 55, 70, 40, 65, 50, 75, 40, 58];
const BAR_DELAY_MS = 75;

export function ProcessingView() {
  const status = useEditor((state) => state.transcriptionStatus);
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
      <div className="processing__progress" aria-hidden="true">
        <div className="processing__progress-fill" />
      </div>
      <SpeechEngineNote className="processing__engine" />
    </div>
  );
}

// The "Reprocess" tab: the speech model for the next transcription and the button that
// asks the shell to transcribe the whole media again (it confirms first).

import { RefreshCw } from "lucide-react";
import { SPEECH_MODEL_GROUPS } from "./speechModels";

export interface ReprocessTabProps {
  whisperModel: string;
  setWhisperModel(name: string): void;
  onReprocess(): void;
  disabled: boolean;
}

const LISTED = new Set(SPEECH_MODEL_GROUPS.flatMap((group) => group.models.map((model) => model.value)));

export function ReprocessTab({ whisperModel, setWhisperModel, onReprocess, disabled }: ReprocessTabProps) {
  return (
    <div className="ai-tab">
      <p className="ai-tab__intro">
        Re-run transcription with a different model — replaces the current transcript entirely.
      </p>
      <label className="ai-field">
        <span className="ai-field__label">Whisper Model</span>
        <select
          className="ai-field__input"
          value={whisperModel}
          onChange={(event) => setWhisperModel(event.target.value)}
        >
          {/* A model the transcript came from that the list lacks stays the choice shown. */}
          {!LISTED.has(whisperModel) && <option value={whisperModel}>{whisperModel}</option>}
          {SPEECH_MODEL_GROUPS.map((group) => (
            <optgroup key={group.label} label={group.label}>
              {group.models.map((model) => (
                <option key={model.value} value={model.value}>
                  {model.label}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </label>
      <button
        type="button"
        className="button button--primary ai-run-button"
        title="Re-run transcription with the selected model — this will replace all current words"
        disabled={disabled}
        onClick={onReprocess}
      >
        <RefreshCw size={16} aria-hidden /> Reprocess Transcript
      </button>
    </div>
  );
}

// The "Reprocess" tab: the speech model for the next transcription, which engine will
// use it, and the button that asks the shell to transcribe the whole media again (it
// confirms first).

import { RefreshCw } from "lucide-react";
import { ActionButton } from "../actions/ActionButton";
import { SpeechEngineNote } from "../shell/SpeechEngineNote";
import { SPEECH_MODEL_GROUPS } from "./speechModels";

/** The shell's action that confirms and transcribes again with the chosen model. */
export const REPROCESS = "reprocess-transcript";

export interface ReprocessTabProps {
  whisperModel: string;
  setWhisperModel(name: string): void;
}

const LABELS = new Map(
  SPEECH_MODEL_GROUPS.flatMap((group) => group.models.map((model) => [model.value, model.label] as const)),
);

export function ReprocessTab({ whisperModel, setWhisperModel }: ReprocessTabProps) {
  return (
    <div className="ai-tab">
      <p className="ai-tab__intro">
        Re-run transcription with a different model — replaces the current transcript entirely.
      </p>
      <label className="ai-field">
        <span className="ai-field__label">Whisper Model</span>
        <select
          className="ai-field__input"
          // The longer labels do not fit the panel's width.
          title={LABELS.get(whisperModel) ?? whisperModel}
          value={whisperModel}
          onChange={(event) => setWhisperModel(event.target.value)}
        >
          {/* A model the transcript came from that the list lacks stays the choice shown. */}
          {!LABELS.has(whisperModel) && <option value={whisperModel}>{whisperModel}</option>}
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
      {/* The built-in engine ignores the model: say so where the model is chosen. */}
      <SpeechEngineNote className="ai-engine" />
      <ActionButton
        actionId={REPROCESS}
        className="button button--primary ai-run-button"
        icon={<RefreshCw size={16} aria-hidden />}
      />
    </div>
  );
}

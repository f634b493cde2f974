// Names the speech recogniser transcriptions use and, when it is the built-in one, how to
// turn on faster-whisper. Shown in the processing view and the settings panel.

import { useEditor, useServices } from "./ShellContext";
import { SPEECH_ENGINE_UNKNOWN, speechEngineLine, useSpeechEngine } from "./speechEngine";

export function SpeechEngineNote({ className }: { className: string }) {
  const { fetch } = useServices();
  const backendUrl = useEditor((state) => state.backendUrl);
  const state = useSpeechEngine(backendUrl, fetch);
  if (state.status === "loading") return null;
  return (
    <div className={className} data-testid="speech-engine">
      <p className={`${className}-name`}>
        {state.status === "ready" ? speechEngineLine(state.info) : SPEECH_ENGINE_UNKNOWN}
      </p>
      {state.status === "ready" && state.info.enableHint && (
        <p className={`${className}-hint`}>{state.info.enableHint}</p>
      )}
    </div>
  );
}

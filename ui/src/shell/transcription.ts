// Transcription of the open media: make sure the speech model is present, run the host's
// transcription and put the result into the document. A run whose document has been
// replaced meanwhile (another file opened, a project loaded, a new project) or that a
// newer run has superseded is dropped, result and error alike.

import type { TranscriptionResult } from "../core/documentTypes";
import type { EditorStore } from "../core/editorStore";
import { CONSOLE_HINT, withConsoleDetail } from "../core/failureReport";
import type { HostBridge } from "../core/hostBridge";

const MODEL_SIZES: Readonly<Record<string, string>> = {
  tiny: "~75 MB",
  "tiny.en": "~75 MB",
  base: "~140 MB",
  "base.en": "~140 MB",
  small: "~460 MB",
  "small.en": "~460 MB",
  medium: "~1.5 GB",
  "medium.en": "~1.5 GB",
  large: "~2.9 GB",
  "large-v2": "~2.9 GB",
  "large-v3": "~2.9 GB",
  "large-v3-turbo": "~1.6 GB",
  "distil-large-v3": "~1.5 GB",
  "distil-medium.en": "~750 MB",
  "distil-small.en": "~190 MB",
};

export function modelSizeText(model: string): string {
  return Object.hasOwn(MODEL_SIZES, model) ? MODEL_SIZES[model] : "unknown size";
}

export const TRANSCRIPTION_FAILED = `Transcription failed. ${CONSOLE_HINT}`;

export interface TranscriptionDeps {
  editor: EditorStore;
  bridge: HostBridge;
  showMessage(text: string): void;
}

export interface TranscriptionController {
  /** Transcribes the media at path with the model; resolves when the run has ended. */
  run(path: string, model: string): Promise<void>;
  /**
   * Runs the speech engine on the media at path with the model, showing its progress, and
   * gives the result without applying it: null when the run was dropped (see above).
   * Failures are thrown to the caller.
   */
  recognise(path: string, model: string): Promise<TranscriptionResult | null>;
  /** Drops every run still in progress and ends the progress: their document is gone. */
  abandonRunning(): void;
}

export function createTranscriptionController({
  editor,
  bridge,
  showMessage,
}: TranscriptionDeps): TranscriptionController {
  let latestRun = 0;
  const store = () => editor.getState();

  async function recognise(path: string, model: string): Promise<TranscriptionResult | null> {
    const runId = ++latestRun;
    const isCurrent = () => runId === latestRun && store().videoPath === path;
    try {
      store().setTranscribing(true, 0, "Checking model...");
      const size = modelSizeText(model);
      store().setTranscribing(true, 5, `Downloading ${model} model (${size})...`);
      await bridge.ensureModel(model);
      if (!isCurrent()) return null;
      store().setTranscribing(true, 20, "Transcribing audio...");
      const result = await bridge.transcribe(path, model);
      return isCurrent() ? result : null;
    } catch (error) {
      if (!isCurrent()) return null;
      throw error;
    } finally {
      // The latest run ends the progress even when its result was dropped (an undo took its
      // document away meanwhile); a superseded run leaves it to the newer one.
      if (runId === latestRun) store().setTranscribing(false);
    }
  }

  return {
    async run(path, model) {
      try {
        const result = await recognise(path, model);
        if (result === null) return;
        // The words and the model they came from are one change: one undo takes back both.
        store().transaction("Transcription", () => {
          store().setTranscription(result);
          store().setTranscriptionModel(model);
        });
      } catch (error) {
        console.error("Transcription error:", error);
        showMessage(withConsoleDetail(TRANSCRIPTION_FAILED, error));
      }
    },
    recognise,
    abandonRunning() {
      latestRun++;
      if (editor.getState().isTranscribing) editor.getState().setTranscribing(false);
    },
  };
}

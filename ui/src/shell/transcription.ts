// Transcription of the open media: make sure the speech model is present, run the host's
// transcription as a job of its own, follow its progress, and put the result into the
// document with the model that produced it. A run whose document has been replaced
// meanwhile (another file opened, a project loaded, a new project), that a newer run has
// superseded, or that the user cancelled is dropped, result and error alike.

import type { TranscriptionResult } from "../core/documentTypes";
import type { EditorStore } from "../core/editorStore";
import { CONSOLE_HINT, errorMessage, withConsoleDetail } from "../core/failureReport";
import {
  CANCELLED_TRANSCRIPTION,
  type EngineEvent,
  type HostBridge,
  type TranscriptionProgress,
} from "../core/hostBridge";
import {
  BUILT_IN_MODEL,
  CANCELLING_STATUS,
  createProgressReader,
  engineNoteText,
  offersBuiltInRecogniser,
  producedModel,
  startingLook,
} from "./transcriptionProgress";

export const TRANSCRIPTION_FAILED = `Transcription failed. ${CONSOLE_HINT}`;

/** How often the host is asked for a running job's progress. */
export const PROGRESS_POLL_MS = 250;

export interface TranscriptionDeps {
  editor: EditorStore;
  bridge: HostBridge;
  showMessage(text: string): void;
  /**
   * Shows the failure text of a run whose Whisper model could not be downloaded or loaded,
   * with the choice to transcribe the media at path with the built-in recogniser instead.
   */
  offerBuiltInRecogniser(text: string, path: string): void;
  /** A job id that no other run of this host has; random by default. */
  newJobId?: () => string;
  /** Milliseconds of a steady clock, for the time-left estimate. */
  now?: () => number;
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
  /**
   * Stops the running transcription: the host ends its job, whose run then ends without a
   * message and leaves the document as it was. Resolves once the host has answered.
   */
  cancel(): Promise<void>;
  /** Drops every run still in progress and ends the progress: their document is gone. */
  abandonRunning(): void;
}

function randomJobId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return `transcription-${Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("")}`;
}

interface Run {
  id: number;
  jobId: string;
  /** The host has been asked to transcribe, so its job can be cancelled. */
  started: boolean;
  cancelled: boolean;
}

export function createTranscriptionController({
  editor,
  bridge,
  showMessage,
  offerBuiltInRecogniser,
  newJobId = randomJobId,
  now = () => Date.now(),
}: TranscriptionDeps): TranscriptionController {
  let latestRun = 0;
  let running: Run | null = null;
  const store = () => editor.getState();

  /**
   * Polls the job while its transcribe call is out, showing each answer while the run is
   * current, and keeps the engine event for the end. stop() waits for a poll in flight and
   * polls once more: the engine event may come with the very last answer.
   */
  function followProgress(run: Run, model: string, isCurrent: () => boolean) {
    const read = createProgressReader(model);
    let engine: EngineEvent | null = null;
    let ended = false;
    let broken = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let inFlight: Promise<void> = Promise.resolve();

    const poll = async () => {
      let progress: TranscriptionProgress | null;
      try {
        progress = await bridge.transcriptionProgress(run.jobId);
      } catch (error) {
        // A host without the command answers every poll so: the run goes on without figures.
        broken = true;
        console.warn("Could not read the transcription's progress:", error);
        return;
      }
      if (progress === null) return;
      engine = progress.engine ?? engine;
      if (ended || !isCurrent()) return;
      const look = read(progress, now());
      store().setTranscriptionNote(engineNoteText(engine));
      store().setTranscribing(true, look.progress, look.status);
    };
    const tick = () => {
      inFlight = poll().then(() => {
        if (!ended && !broken && isCurrent()) timer = setTimeout(tick, PROGRESS_POLL_MS);
      });
    };
    timer = setTimeout(tick, PROGRESS_POLL_MS);

    return {
      engine: () => engine,
      async stop() {
        ended = true;
        clearTimeout(timer);
        await inFlight;
        if (!broken) await poll();
      },
    };
  }

  async function recogniseRun(
    path: string,
    model: string,
  ): Promise<{ result: TranscriptionResult; model: string } | null> {
    const run: Run = { id: ++latestRun, jobId: newJobId(), started: false, cancelled: false };
    running = run;
    const isLatest = () => run.id === latestRun;
    const isCurrent = () => isLatest() && !run.cancelled && store().videoPath === path;
    try {
      store().setTranscriptionNote("");
      const starting = startingLook(model);
      store().setTranscribing(true, starting.progress, starting.status);
      await bridge.ensureModel(model);
      if (!isCurrent()) return null;
      run.started = true;
      const progress = followProgress(run, model, isCurrent);
      let result: TranscriptionResult;
      try {
        result = await bridge.transcribe(path, model, null, run.jobId);
      } finally {
        await progress.stop();
      }
      return isCurrent() ? { result, model: producedModel(model, progress.engine()) } : null;
    } catch (error) {
      if (!isCurrent() || errorMessage(error) === CANCELLED_TRANSCRIPTION) return null;
      throw error;
    } finally {
      if (running === run) running = null;
      // The latest run ends the progress even when its result was dropped (an undo took its
      // document away meanwhile); a superseded run leaves it to the newer one.
      if (isLatest()) store().setTranscribing(false);
    }
  }

  /** Drops the latest run at once and ends its progress. */
  function dropLatest() {
    latestRun++;
    if (store().isTranscribing) store().setTranscribing(false);
  }

  return {
    async run(path, model) {
      try {
        const outcome = await recogniseRun(path, model);
        if (outcome === null) return;
        // The words and the model they came from are one change: one undo takes back both.
        store().change({ history: "record", label: "Transcription" }, () => {
          store().setTranscription(outcome.result);
          store().setTranscriptionModel(outcome.model);
        });
      } catch (error) {
        console.error("Transcription error:", error);
        const text = withConsoleDetail(TRANSCRIPTION_FAILED, error);
        if (model !== BUILT_IN_MODEL && offersBuiltInRecogniser(errorMessage(error))) {
          offerBuiltInRecogniser(text, path);
        } else {
          showMessage(text);
        }
      }
    },

    async recognise(path, model) {
      return (await recogniseRun(path, model))?.result ?? null;
    },

    async cancel() {
      const run = running;
      if (!run || run.cancelled || run.id !== latestRun) return;
      run.cancelled = true;
      store().setTranscribing(true, store().transcriptionProgress, CANCELLING_STATUS);
      let taken = false;
      if (run.started) {
        try {
          taken = await bridge.cancelTranscription(run.jobId);
        } catch (error) {
          console.warn("Could not cancel the transcription:", error);
        }
      }
      // A job the host took ends with its failure; one it does not know (not begun yet, or
      // just ended) is dropped here, and its answer with it whenever that comes.
      if (!taken && run.id === latestRun) dropLatest();
    },

    abandonRunning() {
      const run = running;
      dropLatest();
      // Its words would be dropped anyway: the script need not spend minutes on them.
      if (run?.started) {
        bridge.cancelTranscription(run.jobId).catch((error: unknown) => {
          console.warn("Could not cancel the abandoned transcription:", error);
        });
      }
    },
  };
}

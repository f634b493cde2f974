// What the processing view says about a running transcription, read from the events the
// host has collected from the script (see HostBridge.transcriptionProgress), and which
// model the words came from once it has ended. Pure: no React, no store.

import type { EngineEvent, TranscriptionProgress } from "../core/hostBridge";

/** The model name that asks for the built-in recogniser, and that its words are recorded with. */
export const BUILT_IN_MODEL = "pocketsphinx";

export const CANCELLING_STATUS = "Cancelling...";

/**
 * The rate of the first seconds is mostly the model starting up: an estimate from less
 * audio than this would swing by minutes between polls.
 */
export const MIN_AUDIO_FOR_ESTIMATE_S = 5;

export interface ProgressLook {
  /** Per cent of the current stage; null while not known. */
  progress: number | null;
  status: string;
}

/** Where the rate of recognition is measured from: the first transcribe event seen. */
export interface RateOrigin {
  atMs: number;
  done: number;
}

export function startingLook(model: string, engine: EngineEvent | null = null): ProgressLook {
  const builtIn = engine ? engine.engine === BUILT_IN_MODEL : model === BUILT_IN_MODEL;
  return {
    progress: null,
    status: builtIn ? "Starting the built-in recogniser..." : `Checking ${model} model...`,
  };
}

const percentOf = (done: number, total: number) => Math.min(100, Math.max(0, (done / total) * 100));

function bytesText(bytes: number): string {
  return bytes >= 1e9 ? `${(bytes / 1e9).toFixed(1)} GB` : `${(bytes / 1e6).toFixed(1)} MB`;
}

/** "Downloading base model: 41.2 MB of 145.0 MB", or without "of …" when the total is unknown. */
export function downloadLook(model: string, done: number, total: number): ProgressLook {
  if (total <= 0) return { progress: null, status: `Downloading ${model} model: ${bytesText(done)}` };
  return {
    progress: percentOf(done, total),
    status: `Downloading ${model} model: ${bytesText(done)} of ${bytesText(total)}`,
  };
}

/** Seconds of work left at the rate since origin; null until enough audio is done to tell. */
export function remainingSeconds(
  origin: RateOrigin,
  done: number,
  total: number,
  nowMs: number,
): number | null {
  const audioDone = done - origin.done;
  const elapsed = (nowMs - origin.atMs) / 1000;
  if (audioDone < MIN_AUDIO_FOR_ESTIMATE_S || elapsed <= 0) return null;
  return Math.max(0, total - done) / (audioDone / elapsed);
}

/** "about 1 min 20 s left"; under a minute "less than a minute left". */
export function remainingText(seconds: number): string {
  if (seconds < 60) return "less than a minute left";
  // Tens of seconds: finer steps only flicker from one poll to the next.
  const tens = Math.round(seconds / 10) * 10;
  if (tens < 3600) {
    const minutes = Math.floor(tens / 60);
    const rest = tens % 60;
    return rest === 0 ? `about ${minutes} min left` : `about ${minutes} min ${rest} s left`;
  }
  const minutes = Math.round(seconds / 60);
  const rest = minutes % 60;
  const hours = Math.floor(minutes / 60);
  return rest === 0 ? `about ${hours} h left` : `about ${hours} h ${rest} min left`;
}

/** "Transcribing audio: 42 % · about 1 min 20 s left". */
export function transcribeLook(done: number, total: number, remaining: number | null): ProgressLook {
  if (total <= 0) return { progress: null, status: "Transcribing audio..." };
  const progress = percentOf(done, total);
  const parts = [`Transcribing audio: ${Math.floor(progress)} %`];
  if (remaining !== null) parts.push(remainingText(remaining));
  return { progress, status: parts.join(" · ") };
}

/**
 * Follows one run's polls: the look of the stage reached, with the estimate measured from
 * the first transcribe event this reader saw.
 */
export function createProgressReader(model: string) {
  let origin: RateOrigin | null = null;
  return (progress: TranscriptionProgress, nowMs: number): ProgressLook => {
    const { transcribe, download } = progress;
    if (transcribe) {
      origin ??= { atMs: nowMs, done: transcribe.done };
      const remaining = remainingSeconds(origin, transcribe.done, transcribe.total, nowMs);
      return transcribeLook(transcribe.done, transcribe.total, remaining);
    }
    if (download) return downloadLook(download.model || model, download.done, download.total);
    return startingLook(model, progress.engine);
  };
}

/**
 * The line the processing view shows about a fallback; "" when there is none. The script's
 * note says why; it is prefixed with what runs instead unless it says so itself.
 */
export function engineNoteText(engine: EngineEvent | null): string {
  const note = engine?.note.trim() ?? "";
  if (!engine || note === "") return "";
  if (engine.engine !== BUILT_IN_MODEL || /built-in recogniser/i.test(note)) return note;
  return `Using the built-in recogniser (${BUILT_IN_MODEL}): ${note}`;
}

/** The model the words came from: the engine's when it reported one, else the one asked for. */
export function producedModel(requested: string, engine: EngineEvent | null): string {
  if (!engine) return requested;
  if (engine.engine === BUILT_IN_MODEL) return BUILT_IN_MODEL;
  return engine.model || requested;
}

/** The transcript header's badge: "WHISPER BASE", "BUILT-IN (POCKETSPHINX)". */
export function modelBadgeText(model: string): string {
  if (model === BUILT_IN_MODEL) return `BUILT-IN (${BUILT_IN_MODEL.toUpperCase()})`;
  return `WHISPER ${model.toUpperCase()}`;
}

const MODEL_NOT_AVAILABLE = /Speech model "[^"]*" could not be (downloaded|loaded)/;

/** Whether a failure says the Whisper model could not be had, so the built-in recogniser is worth offering. */
export function offersBuiltInRecogniser(failure: string): boolean {
  return MODEL_NOT_AVAILABLE.test(failure);
}

// Asks the processing service for the pauses of the recording and for its sound levels.

import type { PauseRange } from "../../core/documentTypes";
import {
  httpFailureMessage,
  levelsOfAnswer,
  pausesOfAnswer,
  type RecordingLevels,
} from "./rules/silenceRules";

export interface DetectRequest {
  backendUrl: string;
  inputPath: string;
  minSilenceMs: number;
  silenceDb: number;
}

/** Rejects with the failure's text: HTTP failures worded by `httpFailureMessage`. */
export async function detectPauses(request: DetectRequest, fetchImpl: typeof fetch): Promise<PauseRange[]> {
  const response = await fetchImpl(`${request.backendUrl}/audio/detect-silence`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      input_path: request.inputPath,
      min_silence_ms: request.minSilenceMs,
      silence_db: request.silenceDb,
    }),
  });
  return pausesOfAnswer(await answerOf(response));
}

/** The recording's noise floor, speech level and suggested threshold; rejects like `detectPauses`. */
export async function fetchLevels(
  backendUrl: string,
  inputPath: string,
  fetchImpl: typeof fetch,
): Promise<RecordingLevels> {
  const response = await fetchImpl(`${backendUrl}/audio/levels?path=${encodeURIComponent(inputPath)}`);
  const levels = levelsOfAnswer(await answerOf(response));
  if (levels === null) throw new Error("the service's answer holds no levels");
  return levels;
}

async function answerOf(response: Response): Promise<unknown> {
  if (!response.ok) {
    const body = await response.text().catch(() => "");
    throw new Error(httpFailureMessage(response.status, response.statusText, body));
  }
  try {
    return await response.json();
  } catch {
    throw new Error("the service's answer is not JSON");
  }
}

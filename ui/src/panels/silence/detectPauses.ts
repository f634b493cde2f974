// Asks the processing service for the pauses of the recording.

import type { PauseRange } from "../../core/documentTypes";
import { httpFailureMessage, pausesOfAnswer } from "./rules/silenceRules";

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
  if (!response.ok) {
    const body = await response.text().catch(() => "");
    throw new Error(httpFailureMessage(response.status, response.statusText, body));
  }
  let answer: unknown;
  try {
    answer = await response.json();
  } catch {
    throw new Error("the service's answer is not JSON");
  }
  return pausesOfAnswer(answer);
}

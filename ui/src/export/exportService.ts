// The processing service's export endpoints: POST /export renders the file and answers
// when it is written; GET /export/progress tells how far the running export has got.

import { serviceFailureMessage } from "../core/serviceFailure";
import type { ExportRequest } from "./rules/exportRequest";

export const EXPORT_FAILED = "Export failed";

export interface ExportProgressReport {
  running: boolean;
  /** 0 to 100. */
  percent: number;
  /** The renderer's step: "starting", "background", "speech", "loudness", "render", "copy"… */
  stage: string;
}

/**
 * Posts the request and resolves once the file is written; rejects with "Export failed: …"
 * when the service refuses or fails. Aborting `signal` closes the request, which makes the
 * service stop rendering and remove what it had written.
 */
export async function postExport(
  fetchImpl: typeof fetch,
  backendUrl: string,
  request: ExportRequest,
  signal?: AbortSignal,
): Promise<void> {
  const response = await fetchImpl(`${backendUrl}/export`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(request),
    signal,
  });
  if (!response.ok) throw new Error(`${EXPORT_FAILED}: ${await serviceFailureMessage(response)}`);
}

/** The running export's progress; null when the answer is not a progress report. */
export async function fetchExportProgress(
  fetchImpl: typeof fetch,
  backendUrl: string,
): Promise<ExportProgressReport | null> {
  const response = await fetchImpl(`${backendUrl}/export/progress`);
  if (!response.ok) return null;
  const body: unknown = await response.json();
  if (typeof body !== "object" || body === null) return null;
  const { running, percent, stage } = body as Record<string, unknown>;
  if (typeof running !== "boolean" || typeof percent !== "number" || !Number.isFinite(percent)) return null;
  return {
    running,
    percent: Math.min(100, Math.max(0, percent)),
    stage: typeof stage === "string" ? stage : "",
  };
}

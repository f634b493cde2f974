// The processing service's export endpoints: POST /export renders the file and answers
// when it is written; GET /export/progress tells how far the running export has got;
// POST /export/timeline writes the edit as a timeline for another editor.

import { serviceFailureMessage } from "../core/serviceFailure";
import type { CaptionsRequest, ExportRequest, TimelineRequest } from "./rules/exportRequest";

export const EXPORT_FAILED = "Export failed";
export const TIMELINE_EXPORT_FAILED = "Timeline export failed";
export const CAPTIONS_FAILED = "Timing the subtitles failed";

/** The service's answer once a timeline is written. */
export interface TimelineResult {
  output_path: string;
  format: string;
  clips: number;
  /** Seconds on the timeline. */
  duration: number;
}

export interface ExportProgressReport {
  running: boolean;
  /** 0 to 100. */
  percent: number;
  /** The renderer's step: "starting", "background", "enhance", "speech", "loudness", "render", "copy"… */
  stage: string;
}

/**
 * What a finished export wrote besides the chosen file (the sidecar captions' path, if any), and
 * the service's notes on what it did differently from what was asked, and why.
 */
export interface ExportWritten {
  captionsPath: string | null;
  notes: string[];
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
): Promise<ExportWritten> {
  const response = await postJson(fetchImpl, `${backendUrl}/export`, request, EXPORT_FAILED, signal);
  const body: unknown = await response.json().catch(() => null);
  const answer =
    typeof body === "object" && body !== null ? (body as { captions_path?: unknown; notes?: unknown }) : {};
  const notes = Array.isArray(answer.notes)
    ? answer.notes.filter((note): note is string => typeof note === "string")
    : [];
  return {
    captionsPath: typeof answer.captions_path === "string" ? answer.captions_path : null,
    notes,
  };
}

/** Posts the request and resolves with the service's answer once the timeline file is written. */
export async function postTimelineExport(
  fetchImpl: typeof fetch,
  backendUrl: string,
  request: TimelineRequest,
): Promise<TimelineResult> {
  const response = await postJson(
    fetchImpl,
    `${backendUrl}/export/timeline`,
    request,
    TIMELINE_EXPORT_FAILED,
  );
  return (await response.json()) as TimelineResult;
}

/** The captions of the request's words timed on the exported file, as text to save. */
export async function postCaptions(
  fetchImpl: typeof fetch,
  backendUrl: string,
  request: CaptionsRequest,
): Promise<string> {
  const response = await postJson(fetchImpl, `${backendUrl}/export/captions`, request, CAPTIONS_FAILED);
  const body: unknown = await response.json().catch(() => null);
  const text = typeof body === "object" && body !== null ? (body as { text?: unknown }).text : undefined;
  if (typeof text !== "string") throw new Error(`${CAPTIONS_FAILED}: the service sent no captions`);
  return text;
}

/** Posts `body` as JSON; a refusal or failure rejects with "<failure>: <the service's detail>". */
async function postJson(
  fetchImpl: typeof fetch,
  url: string,
  body: unknown,
  failure: string,
  signal?: AbortSignal,
): Promise<Response> {
  const response = await fetchImpl(url, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) throw new Error(`${failure}: ${await serviceFailureMessage(response)}`);
  return response;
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

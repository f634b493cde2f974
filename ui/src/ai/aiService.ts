// The AI panel's requests to the processing service: filler words, clip suggestions, the
// Ollama model list and the single-clip export, with the bodies built from the settings.

import type { Word } from "../core/documentTypes";
import { serviceFailureMessage } from "../core/serviceFailure";
import { mediaUrlFor } from "../core/store/editorState";
import { EXPORT_FAILED } from "../export/exportService";
import type { PersistedAiSettings, ProviderName } from "./aiSettings";
import { parseClipSuggestions, parseFillerResult, type ClipSuggestion, type FillerResult } from "./aiResults";

export interface ServiceAccess {
  backendUrl: string;
  fetch: typeof fetch;
}

export const FILLER_FAILED = "Filler detection failed";
export const CLIP_FAILED = "Clip creation failed";
export const CLIP_TARGET_SECONDS = 60;

/**
 * `provider`, `model`, and `api_key` and `base_url` when not empty, of the default provider.
 * The built-in provider is named alone: it has no model, key or address.
 */
export function providerFields(settings: Pick<PersistedAiSettings, "providers" | "defaultProvider">) {
  if (settings.defaultProvider === "builtin") return { provider: "builtin" };
  const entry = settings.providers[settings.defaultProvider];
  const fields: Record<string, string> = { provider: settings.defaultProvider, model: entry.model };
  if (entry.apiKey) fields.api_key = entry.apiKey;
  if (entry.baseUrl) fields.base_url = entry.baseUrl;
  return fields;
}

const transcriptText = (words: readonly Word[]) => words.map((word) => word.word).join(" ");

export function fillerRequestBody(words: readonly Word[], settings: PersistedAiSettings) {
  const body: Record<string, unknown> = {
    transcript: transcriptText(words),
    words: words.map((word, index) => ({ index, word: word.word })),
    ...providerFields(settings),
  };
  if (settings.customFillerWords !== "") body.custom_filler_words = settings.customFillerWords;
  return body;
}

/**
 * The built-in provider also gets the media (`input_path`), whose sound tells it where the
 * speaker is most animated; the others get the transcript only.
 */
export function clipRequestBody(
  words: readonly Word[],
  settings: PersistedAiSettings,
  mediaPath?: string | null,
) {
  return {
    transcript: transcriptText(words),
    words: words.map((word, index) => ({ index, word: word.word, start: word.start, end: word.end })),
    ...providerFields(settings),
    target_duration: CLIP_TARGET_SECONDS,
    ...(settings.defaultProvider === "builtin" && mediaPath ? { input_path: mediaPath } : {}),
  };
}

async function postJson(access: ServiceAccess, path: string, body: unknown): Promise<Response> {
  return access.fetch(`${access.backendUrl}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
}

async function jsonOrNull(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text());
  } catch {
    return null;
  }
}

/** A refused connection, as the service passes it on from the operating system or its HTTP client. */
const CONNECTION_REFUSED = /Errno 111|Connection refused|ECONNREFUSED|Failed to establish a new connection/i;

/**
 * What to do about a failed request, where the raw text would not tell a user: a local Ollama
 * that does not answer is almost always one that is not running.
 */
export function providerFailureText(text: string, provider: ProviderName, ollamaUrl: string): string {
  if (provider !== "ollama" || !CONNECTION_REFUSED.test(text)) return text;
  return `Ollama is not running at ${ollamaUrl}. Start Ollama, or choose another provider and add its key in Settings.`;
}

/**
 * The JSON of a language-model answer. A failed one rejects with the body's `error`, or
 * "{failed} ({status})" when it has none or is not JSON.
 */
async function readAiAnswer(response: Response, failed: string): Promise<unknown> {
  const body = await jsonOrNull(response);
  if (!response.ok) {
    const error = typeof body === "object" && body !== null ? (body as { error?: unknown }).error : undefined;
    throw new Error(typeof error === "string" && error !== "" ? error : `${failed} (${response.status})`);
  }
  if (body === null) throw new Error(`${failed}: the processing service's answer is not JSON`);
  return body;
}

export async function detectFillerWords(
  access: ServiceAccess,
  words: readonly Word[],
  settings: PersistedAiSettings,
): Promise<FillerResult> {
  const response = await postJson(access, "/ai/filler-removal", fillerRequestBody(words, settings));
  return parseFillerResult(await readAiAnswer(response, FILLER_FAILED));
}

export async function findClipSuggestions(
  access: ServiceAccess,
  words: readonly Word[],
  settings: PersistedAiSettings,
  mediaPath?: string | null,
): Promise<ClipSuggestion[]> {
  const response = await postJson(access, "/ai/create-clip", clipRequestBody(words, settings, mediaPath));
  return parseClipSuggestions(await readAiAnswer(response, CLIP_FAILED));
}

/**
 * The model names of the local Ollama, as the service lists them. A refusal (non-2xx)
 * answers null, meaning "keep the list you have"; no connection or an unreadable answer
 * rejects.
 */
export async function fetchOllamaModels(access: ServiceAccess): Promise<string[] | null> {
  const response = await access.fetch(`${access.backendUrl}/ai/ollama-models`);
  if (!response.ok) return null;
  const answer: unknown = await response.json();
  const models = typeof answer === "object" && answer !== null ? (answer as { models?: unknown }).models : [];
  return Array.isArray(models) ? models.filter((name): name is string => typeof name === "string") : [];
}

/** Whether the service finds a file at the path (a HEAD of its media stream). */
export async function fileExists(access: ServiceAccess, path: string): Promise<boolean> {
  const response = await access.fetch(mediaUrlFor(access.backendUrl, path), { method: "HEAD" });
  if (response.ok) return true;
  if (response.status === 404) return false;
  throw new Error(`Could not check whether ${path} exists (${response.status})`);
}

export interface ClipExport {
  videoPath: string;
  outputPath: string;
  startTime: number;
  endTime: number;
}

/** Renders the stretch alone by stream copy, no zones or effects; resolves the written path. */
export async function exportClip(access: ServiceAccess, clip: ClipExport): Promise<string> {
  const response = await postJson(access, "/export", {
    input_path: clip.videoPath,
    output_path: clip.outputPath,
    keep_segments: [{ start: clip.startTime, end: clip.endTime }],
    mode: "fast",
    format: "mp4",
  });
  if (!response.ok) throw new Error(`${EXPORT_FAILED}: ${await serviceFailureMessage(response)}`);
  const body = await jsonOrNull(response);
  const written =
    typeof body === "object" && body !== null ? (body as { output_path?: unknown }).output_path : undefined;
  return typeof written === "string" && written !== "" ? written : clip.outputPath;
}

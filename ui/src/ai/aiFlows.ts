// What the AI panel's buttons do, apart from the views: the two language-model requests
// with their processing flag, acting on detected filler words, previewing and exporting a
// suggested clip. The stores outlive the panel, so a request still finishes properly when
// the panel is closed meanwhile.

import type { EditorStore } from "../core/editorStore";
import { errorMessage } from "../core/failureReport";
import { createPathGrants } from "../core/servicePaths";
import { apiKeysOf, DEFAULT_OLLAMA_URL, redactSecrets } from "./aiSettings";
import type { AiSettingsStore } from "./aiSettingsStore";
import { applyOrder, fillerTarget, withoutFillerWord, type ClipSuggestion } from "./aiResults";
import {
  CLIP_FAILED,
  detectFillerWords,
  exportClip,
  FILLER_FAILED,
  fileExists,
  findClipSuggestions,
  type ServiceAccess,
  providerFailureText,
} from "./aiService";
import { downloadText, fetchBuiltinModel } from "./builtinModel";
import { freeClipPath } from "./clipFiles";

export interface AiFlowDeps {
  editor: EditorStore;
  ai: AiSettingsStore;
  fetch: typeof fetch;
}

export const DETECTING_MESSAGE = "Detecting filler words...";
export const FINDING_MESSAGE = "Finding best clip segments...";
export const CLIP_EXPORTED = "Clip exported to: ";
export const CLIP_EXPORT_FAILED = "Failed to export clip. Check console for details.";

const access = (deps: AiFlowDeps): ServiceAccess => ({
  backendUrl: deps.editor.getState().backendUrl,
  fetch: deps.fetch,
});

/** The failure's text with any API key in use blanked out, for the screen and the console. */
function failureText(deps: AiFlowDeps, error: unknown, fallback: string): string {
  const { providers, defaultProvider } = deps.ai.getState();
  const message = providerFailureText(
    errorMessage(error) || fallback,
    defaultProvider,
    providers.ollama.baseUrl || DEFAULT_OLLAMA_URL,
  );
  return redactSecrets(message, apiKeysOf(providers));
}

/**
 * Runs one language-model request under the shared processing flag; its failure becomes
 * the request error. One request at a time: nothing happens while another runs.
 */
async function processing(deps: AiFlowDeps, message: string, failed: string, work: () => Promise<void>) {
  const ai = deps.ai.getState();
  if (ai.isProcessing) return;
  ai.setRequestError(null);
  ai.setProcessing(true, message);
  try {
    await work();
  } catch (error) {
    const text = failureText(deps, error, failed);
    console.error(`${failed}:`, text);
    deps.ai.getState().setRequestError(text);
  } finally {
    deps.ai.getState().setProcessing(false);
  }
}

/** Nothing happens without words. */
export async function runFillerDetection(deps: AiFlowDeps): Promise<void> {
  const { words } = deps.editor.getState();
  if (words.length === 0) return;
  await processing(deps, DETECTING_MESSAGE, FILLER_FAILED, async () => {
    const result = await detectFillerWords(access(deps), words, deps.ai.getState());
    deps.ai.getState().setFillerResult(result);
  });
}

export async function runClipSearch(deps: AiFlowDeps, pollMs = DOWNLOAD_POLL_MS): Promise<void> {
  const { words, videoPath } = deps.editor.getState();
  if (words.length === 0) return;
  await processing(deps, FINDING_MESSAGE, CLIP_FAILED, async () => {
    const search = findClipSuggestions(access(deps), words, deps.ai.getState(), videoPath);
    const watching =
      deps.ai.getState().defaultProvider === "builtin" ? watchModelDownload(deps, pollMs) : null;
    try {
      deps.ai.getState().setClipSuggestions(await search);
    } finally {
      watching?.stop();
    }
  });
}

/** How often a clip search with the built-in provider asks whether its model is being downloaded. */
export const DOWNLOAD_POLL_MS = 500;

/**
 * While the built-in model is downloaded for a search (its first use), the processing message
 * shows how far it has come; once the download ends it says the search goes on.
 */
function watchModelDownload(deps: AiFlowDeps, pollMs: number): { stop(): void } {
  let stopped = false;
  let shown = false;
  const poll = async () => {
    const status = await fetchBuiltinModel(access(deps));
    if (stopped || !deps.ai.getState().isProcessing) return;
    if (status?.downloading) {
      shown = true;
      deps.ai.getState().setProcessing(true, downloadText(status));
    } else if (shown) {
      shown = false;
      deps.ai.getState().setProcessing(true, FINDING_MESSAGE);
    }
  };
  const timer = setInterval(() => void poll(), pollMs);
  return {
    stop() {
      stopped = true;
      clearInterval(timer);
    },
  };
}

/** Cuts the one filler word at that index and takes it off the list. */
export function applyFillerWord(deps: Pick<AiFlowDeps, "editor" | "ai">, index: number): void {
  const result = deps.ai.getState().fillerResult;
  const filler = result?.fillerWords.find((item) => item.index === index);
  if (!result || !filler) return;
  if (fillerTarget(deps.editor.getState().words, filler))
    deps.editor.getState().deleteWordRange(index, index);
  deps.ai.getState().setFillerResult(withoutFillerWord(result, index));
}

/** Takes the filler word off the list and leaves the transcript as it is. */
export function dismissFillerWord(deps: Pick<AiFlowDeps, "ai">, index: number): void {
  const result = deps.ai.getState().fillerResult;
  if (result) deps.ai.getState().setFillerResult(withoutFillerWord(result, index));
}

/** Cuts every listed filler word, highest index first, as one undo step, and clears the list. */
export function applyAllFillerWords(deps: Pick<AiFlowDeps, "editor" | "ai">): void {
  const result = deps.ai.getState().fillerResult;
  if (!result) return;
  const editor = deps.editor.getState();
  editor.change({ history: "record", label: "Apply All filler words" }, () => {
    for (const index of applyOrder(editor.words, result.fillerWords)) editor.deleteWordRange(index, index);
  });
  deps.ai.getState().setFillerResult(null);
}

/** Clears the detected words without applying any, and the request error with them. */
export function dismissFillerResult(deps: Pick<AiFlowDeps, "ai">): void {
  deps.ai.getState().setFillerResult(null);
  deps.ai.getState().setRequestError(null);
}

export interface ClipExportDeps extends AiFlowDeps {
  showMessage(text: string): void;
}

/**
 * Exports the clip beside the media under the first free "<title>_clip….mp4" name and
 * tells the user where it went. Nothing happens without media.
 */
export async function exportSuggestedClip(deps: ClipExportDeps, clip: ClipSuggestion): Promise<void> {
  const { videoPath } = deps.editor.getState();
  if (!videoPath) return;
  const service = access(deps);
  try {
    // The window names the clip itself, a free name beside the media, and grants each name it
    // looks at for saving: the service answers for no other path.
    const grants = createPathGrants(service.fetch, () => service.backendUrl);
    const outputPath = await freeClipPath(videoPath, clip.title, async (path) => {
      await grants.grant("save", [path]);
      return fileExists(service, path);
    });
    const written = await exportClip(service, {
      videoPath,
      outputPath,
      startTime: clip.startTime,
      endTime: clip.endTime,
    });
    deps.showMessage(`${CLIP_EXPORTED}${written}`);
  } catch (error) {
    console.error("Clip export error:", failureText(deps, error, "Clip export failed"));
    deps.showMessage(CLIP_EXPORT_FAILED);
  }
}

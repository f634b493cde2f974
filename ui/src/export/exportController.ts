// Runs the panel's exports: the video through the processing service (with its progress
// and cancel), the timeline for another editor through the service, and the transcript
// straight to a file through the host bridge. One controller lives per window, so an export keeps running, and its progress keeps
// coming, while the panel is closed.

import { createStore, type StoreApi } from "zustand/vanilla";
import { coveredWordFlags } from "../core/editDecisions";
import type { EditorStore } from "../core/editorStore";
import { errorMessage } from "../core/failureReport";
import type { HostBridge } from "../core/hostBridge";
import { extensionOf, fileNameOf } from "../core/projectPaths";
import { askSavePath } from "../core/saveFolders";
import type { SettingsStore } from "../core/store/settingsStore";
import {
  fetchExportProgress,
  postCaptions,
  postExport,
  postTimelineExport,
  TIMELINE_EXPORT_FAILED,
} from "./exportService";
import { exportBlocker, isAudioOnlySource, timelineBlocker, type ExportOptions } from "./rules/exportOptions";
import {
  defaultExportPath,
  defaultTranscriptPath,
  exportFilters,
  timelineFilters,
  transcriptFilters,
  type TimelineFormat,
  type TranscriptFormat,
} from "./rules/exportFiles";
import { buildCaptionsRequest, buildExportRequest, buildTimelineRequest } from "./rules/exportRequest";
import { formatSrt, plainTranscript, sourceTimedCues } from "./rules/transcriptTexts";

/** How often the progress is asked for while an export runs. */
export const PROGRESS_POLL_MS = 500;
export const EXPORT_CANCELLED = "Export cancelled. No file was written.";
export const EXPORT_CANCELLED_UNCONFIRMED = "Export cancelled.";
export const EXPORT_FINISHED_BEFORE_CANCEL =
  "The export finished before it could be cancelled; the file was written.";
export const timelineSaved = (path: string) => `Timeline saved to ${path}`;
/** Said once a video or transcript file is written, so the user knows it finished and where. */
export const exportedTo = (path: string) => `Exported to ${path}`;

/**
 * The finished export's message when it also wrote the captions beside the video. The save
 * dialog asked about the video only, so the captions never replace a file: when one already
 * has the video's name with ".srt" (or ".vtt"), they get a free name ("talk (2).srt"), and the
 * message says so.
 */
export function exportedWithCaptions(outputPath: string, captionsPath: string): string {
  const stem = outputPath.slice(0, outputPath.length - extensionOf(outputPath).length);
  const wanted = `${stem}${extensionOf(captionsPath)}`;
  const kept =
    captionsPath === wanted ? "" : ` (${fileNameOf(wanted)} already existed and was left as it was)`;
  return `${exportedTo(outputPath)}; captions written to ${captionsPath}${kept}`;
}

export interface ExportRunState {
  /** The renderer's step while exporting ("render", "loudness"…), or null. */
  stage: string | null;
  cancelling: boolean;
  /** The last failure of either export, shown in the panel's error box. */
  error: string | null;
  /** A note that is not a failure (a cancelled export, a file written). */
  notice: string | null;
  /** The file the notice says was written, which the panel offers to show in its folder. */
  writtenPath: string | null;
  transcriptBusy: boolean;
  timelineBusy: boolean;
}

export interface ExportController {
  state: StoreApi<ExportRunState>;
  exportVideo(options: ExportOptions): Promise<void>;
  cancelExport(): void;
  exportTranscript(format: TranscriptFormat): Promise<void>;
  exportTimeline(format: TimelineFormat): Promise<void>;
  /** Forgets the error and the notice (the panel closes). */
  clearMessages(): void;
  /** Opens the folder of the file just written; a failure goes to the error box. */
  showWrittenFile(): Promise<void>;
}

export interface ExportControllerDeps {
  editor: EditorStore;
  bridge: HostBridge;
  fetch: typeof fetch;
  /** Where the save dialogs of each kind started last; without it they start beside the recording. */
  settings?: SettingsStore;
  pollMs?: number;
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const isAbort = (error: unknown) => error instanceof DOMException && error.name === "AbortError";

export function createExportController(deps: ExportControllerDeps): ExportController {
  const { editor, bridge } = deps;
  const pollMs = deps.pollMs ?? PROGRESS_POLL_MS;
  const state = createStore<ExportRunState>()(() => ({
    stage: null,
    cancelling: false,
    error: null,
    notice: null,
    writtenPath: null,
    transcriptBusy: false,
    timelineBusy: false,
  }));
  let running: AbortController | null = null;

  const progress = () => fetchExportProgress(deps.fetch, editor.getState().backendUrl);

  /** Follows the service's progress until `done` is set; never fails the export. */
  async function followProgress(run: AbortController, done: { value: boolean }) {
    while (!done.value) {
      await delay(pollMs);
      if (done.value || run.signal.aborted) return;
      try {
        const report = await progress();
        if (done.value || run.signal.aborted || !report?.running) continue;
        editor.getState().setExporting(true, report.percent);
        state.setState({ stage: report.stage });
      } catch (error) {
        console.warn("Export progress unavailable:", error);
      }
    }
  }

  /**
   * After a cancel, waits until the service no longer renders, so the panel only says what
   * became of the file once that is settled (and a new export is not refused as busy).
   */
  async function settleCancelled(): Promise<string> {
    for (;;) {
      let report;
      try {
        report = await progress();
      } catch {
        return EXPORT_CANCELLED_UNCONFIRMED; // the service is gone, and its render with it
      }
      if (report === null) return EXPORT_CANCELLED_UNCONFIRMED;
      if (!report.running) return report.stage === "done" ? EXPORT_FINISHED_BEFORE_CANCEL : EXPORT_CANCELLED;
      await delay(pollMs);
    }
  }

  async function exportVideo(options: ExportOptions) {
    const document = editor.getState();
    const videoPath = document.videoPath;
    if (!videoPath || document.isExporting || running) return;
    const blocker = exportBlocker(options, isAudioOnlySource(videoPath));
    if (blocker) {
      state.setState({ error: blocker, notice: null, writtenPath: null });
      return;
    }
    let outputPath: string | null;
    try {
      outputPath = await askSavePath(bridge, deps.settings, "video", {
        defaultPath: defaultExportPath(videoPath, options.format),
        filters: exportFilters(options.format),
      });
    } catch (error) {
      console.error("Export error:", error);
      state.setState({ error: errorMessage(error) || "Export failed", notice: null, writtenPath: null });
      return;
    }
    if (!outputPath || editor.getState().isExporting || running) return;

    const current = editor.getState();
    const request = buildExportRequest(
      { ...current, videoPath: current.videoPath ?? videoPath },
      current.getKeepSegments(),
      options,
      outputPath,
    );
    const run = new AbortController();
    running = run;
    const done = { value: false };
    current.setExporting(true, 0);
    state.setState({ error: null, notice: null, writtenPath: null, stage: "starting", cancelling: false });
    void followProgress(run, done);
    try {
      const { captionsPath, notes } = await postExport(deps.fetch, current.backendUrl, request, run.signal);
      done.value = true;
      editor.getState().setExporting(false, 100);
      const written = captionsPath ? exportedWithCaptions(outputPath, captionsPath) : exportedTo(outputPath);
      // What the service did differently from what was asked (a loudness target it could not
      // reach without distortion, say) follows, so a shortfall is never silent.
      const notice = [written, ...notes].join(". ");
      state.setState({ notice, writtenPath: outputPath });
    } catch (error) {
      done.value = true;
      if (run.signal.aborted && (isAbort(error) || state.getState().cancelling)) {
        state.setState({ notice: await settleCancelled(), writtenPath: null });
      } else {
        console.error("Export error:", error);
        state.setState({ error: errorMessage(error) || "Export failed" });
      }
      editor.getState().setExporting(false);
    } finally {
      running = null;
      state.setState({ stage: null, cancelling: false });
    }
  }

  function cancelExport() {
    if (!running || running.signal.aborted) return;
    state.setState({ cancelling: true });
    running.abort();
  }

  async function exportTranscript(format: TranscriptFormat) {
    const { videoPath, words } = editor.getState();
    if (!videoPath || words.length === 0 || state.getState().transcriptBusy) return;
    try {
      const path = await askSavePath(bridge, deps.settings, "transcript", {
        defaultPath: defaultTranscriptPath(videoPath, format),
        filters: transcriptFilters(format),
      });
      if (!path) return;
      state.setState({ transcriptBusy: true, error: null, notice: null, writtenPath: null });
      await bridge.writeFile(path, await transcriptText(editor, deps.fetch, format, videoPath, path));
      state.setState({ notice: exportedTo(path), writtenPath: path });
    } catch (error) {
      console.error("Transcript export error:", error);
      state.setState({
        error: errorMessage(error) || "Transcript export failed",
        notice: null,
        writtenPath: null,
      });
    } finally {
      state.setState({ transcriptBusy: false });
    }
  }

  /** Writes the edit as a timeline file through the service and says where it went. */
  async function exportTimeline(format: TimelineFormat) {
    const videoPath = editor.getState().videoPath;
    if (!videoPath || timelineBlocker(editor.getState()) || state.getState().timelineBusy) return;
    try {
      const outputPath = await askSavePath(bridge, deps.settings, "timeline", {
        defaultPath: defaultExportPath(videoPath, format),
        filters: timelineFilters(format),
      });
      if (!outputPath || timelineBlocker(editor.getState())) return;
      state.setState({ timelineBusy: true, error: null, notice: null, writtenPath: null });
      const current = editor.getState();
      const request = buildTimelineRequest(
        { ...current, videoPath: current.videoPath ?? videoPath },
        current.getKeepSegments(),
        format,
        outputPath,
      );
      const result = await postTimelineExport(deps.fetch, current.backendUrl, request);
      state.setState({ notice: timelineSaved(result.output_path), writtenPath: result.output_path });
    } catch (error) {
      console.error("Timeline export error:", error);
      state.setState({
        error: errorMessage(error) || TIMELINE_EXPORT_FAILED,
        notice: null,
        writtenPath: null,
      });
    } finally {
      state.setState({ timelineBusy: false });
    }
  }

  return {
    state,
    exportVideo,
    cancelExport,
    exportTranscript,
    exportTimeline,
    clearMessages: () => state.setState({ error: null, notice: null, writtenPath: null }),
    showWrittenFile: async () => {
      const path = state.getState().writtenPath;
      if (!path) return;
      try {
        await bridge.showInFolder(path);
      } catch (error) {
        console.error("Show in folder failed:", error);
        state.setState({ error: errorMessage(error) || "Could not show the file in its folder" });
      }
    },
  };
}

/**
 * The file's text for the document as it stands. Subtitles for the edited video are timed by
 * the service, which knows the recording's frame rate and lays the words out exactly as the
 * exported video plays them.
 */
async function transcriptText(
  editor: EditorStore,
  fetchImpl: typeof fetch,
  format: TranscriptFormat,
  videoPath: string,
  path: string,
): Promise<string> {
  const document = editor.getState();
  const deleted = coveredWordFlags(document.words, document.cutRanges);
  switch (format) {
    case "txt":
      return plainTranscript(document.words, deleted);
    case "srt":
      return formatSrt(sourceTimedCues(document.words, deleted));
    case "edited-srt":
    case "edited-vtt": {
      const kind = format === "edited-srt" ? "srt" : "vtt";
      const request = buildCaptionsRequest(
        { ...document, videoPath },
        document.getKeepSegments(),
        path,
        kind,
      );
      return postCaptions(fetchImpl, document.backendUrl, request);
    }
  }
}

const controllers = new WeakMap<EditorStore, ExportController>();

/** The window's controller for this editor store, made on first use. */
export function exportControllerFor(deps: ExportControllerDeps): ExportController {
  let controller = controllers.get(deps.editor);
  if (!controller) {
    controller = createExportController(deps);
    controllers.set(deps.editor, controller);
  }
  return controller;
}

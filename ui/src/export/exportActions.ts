// The export panel's user actions. They act on the panel's own options and the transcript
// and timeline formats, so the panel registers them while it is shown (`useExportActions`) and its
// buttons run them through the window's action registry.

import { useLayoutEffect, useRef } from "react";
import { usePanelActions, type Action } from "../actions";
import type { ExportController } from "./exportController";
import { timelineBlocker, type ExportOptions } from "./rules/exportOptions";
import type { TimelineFormat, TranscriptFormat } from "./rules/exportFiles";

export const EXPORT_VIDEO = "export-video";
export const CANCEL_EXPORT = "export-cancel";
export const EXPORT_TRANSCRIPT = "export-transcript";
export const EXPORT_TIMELINE = "export-timeline";

/** What the panel's actions read of the panel when they run. */
export interface ExportPanelInputs {
  options: ExportOptions;
  transcriptFormat: TranscriptFormat;
  timelineFormat: TimelineFormat;
}

export function exportPanelActions(controller: ExportController, inputs: () => ExportPanelInputs): Action[] {
  return [
    {
      id: EXPORT_VIDEO,
      label: "Export Video",
      tooltip: "Start export with current settings",
      enabled: ({ editor }) => editor.videoPath !== null && !editor.isExporting,
      perform: () => controller.exportVideo(inputs().options),
    },
    {
      id: CANCEL_EXPORT,
      label: "Cancel Export",
      buttonLabel: "Cancel",
      tooltip: "Stop the export; no file is written",
      enabled: ({ editor }) => editor.isExporting,
      perform: () => controller.cancelExport(),
    },
    {
      id: EXPORT_TRANSCRIPT,
      label: "Export Transcript",
      buttonLabel: "Export",
      tooltip: "Export just the transcript text or subtitles without the video",
      enabled: ({ editor }) => editor.videoPath !== null && editor.words.length > 0,
      perform: () => controller.exportTranscript(inputs().transcriptFormat),
    },
    {
      id: EXPORT_TIMELINE,
      label: "Export Timeline",
      buttonLabel: "Save Timeline...",
      tooltip: "Save the edit as a timeline that another video editor opens",
      enabled: ({ editor }) => timelineBlocker(editor) === null,
      perform: () => controller.exportTimeline(inputs().timelineFormat),
    },
  ];
}

/**
 * Registers the panel's actions for as long as the panel is shown; true once they are,
 * so controls that read them can render. They read the panel's inputs as they are when
 * they run.
 */
export function useExportActions(controller: ExportController, inputs: ExportPanelInputs): boolean {
  const latest = useRef(inputs);
  useLayoutEffect(() => {
    latest.current = inputs;
  });
  return usePanelActions(() => exportPanelActions(controller, () => latest.current));
}

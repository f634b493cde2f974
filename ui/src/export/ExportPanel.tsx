// The export side panel: the video export's options and its button, the transcript-only
// export, the timeline for another editor, and what the running or last export says. The options are the panel's own and
// start from their defaults each time it opens (and when another source is opened).

import { useCallback, useEffect, useMemo, useState } from "react";
import { Download } from "lucide-react";
import { useEditor, useServices } from "../shell/ShellContext";
import { PanelActionButton } from "./controls";
import { EXPORT_VIDEO, useExportActions } from "./exportActions";
import { exportControllerFor, type ExportController } from "./exportController";
import { ExportMessages, ExportProgress, FastModeNote } from "./ExportStatus";
import type { TimelineFormat, TranscriptFormat } from "./rules/exportFiles";
import { defaultExportOptions, isAudioOnlySource, type ExportOptions } from "./rules/exportOptions";
import { useSourceFrameSize } from "./sourceFrameSize";
import { TimelineExport } from "./TimelineExport";
import { TranscriptExport } from "./TranscriptExport";
import { VideoOptions } from "./VideoOptions";
import "./exportPanel.css";

function ExportForm({ controller, videoPath }: { controller: ExportController; videoPath: string | null }) {
  const { bridge, player } = useServices();
  const audioOnly = isAudioOnlySource(videoPath);
  const videoUrl = useEditor((state) => state.videoUrl);
  const sourceSize = useSourceFrameSize(player, videoUrl);
  const [options, setOptions] = useState<ExportOptions>(() => defaultExportOptions(audioOnly));
  const [transcriptFormat, setTranscriptFormat] = useState<TranscriptFormat>("txt");
  const [timelineFormat, setTimelineFormat] = useState<TimelineFormat>("mlt");
  const change = useCallback(
    (patch: Partial<ExportOptions>) => setOptions((old) => ({ ...old, ...patch })),
    [],
  );
  const reportError = useCallback(
    (message: string) => controller.state.setState({ error: message, notice: null }),
    [controller],
  );
  const registered = useExportActions(controller, { options, transcriptFormat, timelineFormat });
  if (!registered) return null;

  return (
    <>
      <VideoOptions
        options={options}
        audioOnly={audioOnly}
        sourceSize={sourceSize}
        bridge={bridge}
        change={change}
        reportError={reportError}
      />
      <TranscriptExport controller={controller} format={transcriptFormat} setFormat={setTranscriptFormat} />
      <TimelineExport controller={controller} format={timelineFormat} setFormat={setTimelineFormat} />
      <PanelActionButton
        actionId={EXPORT_VIDEO}
        className="button button--primary export-primary-button"
        icon={<Download size={15} aria-hidden />}
      />
      <ExportProgress controller={controller} />
      <ExportMessages controller={controller} />
      {options.mode === "fast" && <FastModeNote />}
    </>
  );
}

export function ExportPanel() {
  const { editor, bridge, fetch, settings } = useServices();
  const controller = useMemo(
    () => exportControllerFor({ editor, bridge, fetch, settings }),
    [editor, bridge, fetch, settings],
  );
  const videoPath = useEditor((state) => state.videoPath);
  // The error and the notice belong to this opening of the panel.
  useEffect(() => () => controller.clearMessages(), [controller]);
  return (
    <div className="export-panel">
      <h2>Export Video</h2>
      <ExportForm key={videoPath ?? ""} controller={controller} videoPath={videoPath} />
    </div>
  );
}

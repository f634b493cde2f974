// "Export Timeline": the edit as a timeline file that another video editor opens, its clips
// reading the original recording.

import { Clapperboard } from "lucide-react";
import { useStore } from "zustand";
import { useEditor } from "../shell/ShellContext";
import { FileExportBlock } from "./controls";
import { EXPORT_TIMELINE } from "./exportActions";
import type { ExportController } from "./exportController";
import { TIMELINE_FORMAT_CHOICES, type TimelineFormat } from "./rules/exportFiles";
import { timelineBlocker } from "./rules/exportOptions";

interface TimelineExportProps {
  controller: ExportController;
  format: TimelineFormat;
  setFormat(format: TimelineFormat): void;
}

export function TimelineExport({ controller, format, setFormat }: TimelineExportProps) {
  const busy = useStore(controller.state, (state) => state.timelineBusy);
  const reason = useEditor(timelineBlocker);
  return (
    <FileExportBlock<TimelineFormat>
      title="Export Timeline"
      icon={<Clapperboard size={14} aria-hidden />}
      hint="Finish the cut in Shotcut, Kdenlive, Resolve or Final Cut Pro: the kept parts as clips of the original recording."
      formatLabel="Timeline format"
      format={format}
      choices={TIMELINE_FORMAT_CHOICES}
      setFormat={setFormat}
      actionId={EXPORT_TIMELINE}
      busy={busy}
      reason={reason}
    />
  );
}

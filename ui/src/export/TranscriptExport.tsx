// "Export Transcript Only": the kept words as plain text or subtitles, written without
// rendering the video.

import { FileText } from "lucide-react";
import { useStore } from "zustand";
import { FileExportBlock } from "./controls";
import { EXPORT_TRANSCRIPT } from "./exportActions";
import type { ExportController } from "./exportController";
import { TRANSCRIPT_FORMAT_CHOICES, type TranscriptFormat } from "./rules/exportFiles";

interface TranscriptExportProps {
  controller: ExportController;
  format: TranscriptFormat;
  setFormat(format: TranscriptFormat): void;
}

export function TranscriptExport({ controller, format, setFormat }: TranscriptExportProps) {
  const busy = useStore(controller.state, (state) => state.transcriptBusy);
  return (
    <FileExportBlock<TranscriptFormat>
      title="Export Transcript Only"
      icon={<FileText size={14} aria-hidden />}
      hint="Export the edited transcript as plain text or SRT without rendering video."
      formatLabel="Transcript format"
      format={format}
      choices={TRANSCRIPT_FORMAT_CHOICES}
      setFormat={setFormat}
      actionId={EXPORT_TRANSCRIPT}
      busy={busy}
    />
  );
}

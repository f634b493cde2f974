// "Export Transcript Only": the kept words as plain text or subtitles, written without
// rendering the video.

import { FileText } from "lucide-react";
import { useStore } from "zustand";
import { EXPORT_TRANSCRIPT } from "./exportActions";
import type { ExportController } from "./exportController";
import { PanelActionButton, SelectOption } from "./controls";
import { TRANSCRIPT_FORMAT_CHOICES, type TranscriptFormat } from "./rules/exportFiles";

interface TranscriptExportProps {
  controller: ExportController;
  format: TranscriptFormat;
  setFormat(format: TranscriptFormat): void;
}

export function TranscriptExport({ controller, format, setFormat }: TranscriptExportProps) {
  const busy = useStore(controller.state, (state) => state.transcriptBusy);
  return (
    <section className="export-section export-transcript" aria-labelledby="export-transcript-heading">
      <h3 id="export-transcript-heading">
        <FileText size={14} aria-hidden /> Export Transcript Only
      </h3>
      <p className="export-hint">
        Export the edited transcript as plain text or SRT without rendering video.
      </p>
      <div className="export-transcript__row">
        <SelectOption<TranscriptFormat>
          label="Transcript format"
          labelHidden
          value={format}
          choices={TRANSCRIPT_FORMAT_CHOICES}
          onChange={setFormat}
        />
        <PanelActionButton
          actionId={EXPORT_TRANSCRIPT}
          className="button export-secondary-button"
          busy={busy}
        />
      </div>
    </section>
  );
}

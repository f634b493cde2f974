// "Export Transcript Only": the kept words as plain text or subtitles, written without
// rendering the video.

import { useState } from "react";
import { FileText } from "lucide-react";
import { useStore } from "zustand";
import { useEditor } from "../shell/ShellContext";
import type { ExportController } from "./exportController";
import { SelectOption } from "./controls";
import { TRANSCRIPT_FORMAT_CHOICES, type TranscriptFormat } from "./rules/exportFiles";

export function TranscriptExport({ controller }: { controller: ExportController }) {
  const [format, setFormat] = useState<TranscriptFormat>("txt");
  const hasWords = useEditor((state) => state.words.length > 0);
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
        <button
          type="button"
          className="button export-secondary-button"
          title="Export just the transcript text or subtitles without the video"
          disabled={busy || !hasWords}
          onClick={() => void controller.exportTranscript(format)}
        >
          Export
        </button>
      </div>
    </section>
  );
}

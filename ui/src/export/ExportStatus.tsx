// What the panel says about the running or last export: the progress block with its
// Cancel button, the error box, the cancel notice and the fast-mode note.

import { useEffect, useRef } from "react";
import { Loader2 } from "lucide-react";
import { useStore } from "zustand";
import { useEditor } from "../shell/ShellContext";
import { PanelActionButton } from "./controls";
import { CANCEL_EXPORT } from "./exportActions";
import type { ExportController } from "./exportController";

const STAGE_NAMES: Record<string, string> = {
  starting: "Starting",
  background: "Removing the background",
  enhance: "Cleaning up the speech",
  speech: "Finding speech for ducking",
  loudness: "Measuring loudness",
  render: "Rendering",
  copy: "Copying streams",
};

export function stageName(stage: string): string {
  return STAGE_NAMES[stage] ?? stage;
}

export function ExportProgress({ controller }: { controller: ExportController }) {
  const exporting = useEditor((state) => state.isExporting);
  const progress = useEditor((state) => state.exportProgress);
  const stage = useStore(controller.state, (state) => state.stage);
  const cancelling = useStore(controller.state, (state) => state.cancelling);
  const block = useRef<HTMLDivElement>(null);
  // The block appears at the foot of a long panel: bring it into view when it does.
  useEffect(() => {
    if (exporting) block.current?.scrollIntoView?.({ block: "nearest" });
  }, [exporting]);
  if (!exporting) return null;
  const percent = Math.round(progress);
  return (
    <div ref={block} className="export-progress" role="status" aria-label="Export progress">
      <div className="export-progress__head">
        <Loader2 size={14} className="export-spinner" aria-hidden />
        <span>Exporting...</span>
        <span className="export-progress__percent">{percent}%</span>
      </div>
      <div
        className="export-progress__bar"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <div className="export-progress__fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="export-hint">
        {cancelling
          ? "Cancelling..."
          : stage
            ? `${stageName(stage)} · Export in progress...`
            : "Export in progress..."}
      </p>
      <PanelActionButton
        actionId={CANCEL_EXPORT}
        className="button export-secondary-button"
        busy={cancelling}
      />
    </div>
  );
}

export function ExportMessages({ controller }: { controller: ExportController }) {
  const error = useStore(controller.state, (state) => state.error);
  const notice = useStore(controller.state, (state) => state.notice);
  const writtenPath = useStore(controller.state, (state) => state.writtenPath);
  const errorBox = useRef<HTMLDivElement>(null);
  const noticeLine = useRef<HTMLParagraphElement>(null);
  // The messages sit at the foot of a long panel, below the blocks whose buttons lead to
  // them: bring a new one into view.
  useEffect(() => {
    (errorBox.current ?? noticeLine.current)?.scrollIntoView?.({ block: "nearest" });
  }, [error, notice]);
  return (
    <>
      {error && (
        <div ref={errorBox} className="export-error" role="alert">
          {error}
        </div>
      )}
      {notice && (
        <p ref={noticeLine} className="export-notice" role="status">
          {notice}
          {writtenPath && (
            <button
              type="button"
              className="button export-notice__show"
              title="Open the folder of the file in the file manager"
              onClick={() => void controller.showWrittenFile()}
            >
              Show in Folder
            </button>
          )}
        </p>
      )}
    </>
  );
}

export const FAST_MODE_NOTE = "Fast mode uses stream copy — no quality loss, exports in seconds.";
export const FAST_MODE_REENCODE_NOTE =
  "Word-level cuts require re-encoding for frame-accurate output. Export will automatically use re-encode mode. This takes longer but ensures your cuts are precise.";

export function FastModeNote() {
  const hasCuts = useEditor((state) => state.cutRanges.length > 0);
  return <p className="export-note">{hasCuts ? FAST_MODE_REENCODE_NOTE : FAST_MODE_NOTE}</p>;
}

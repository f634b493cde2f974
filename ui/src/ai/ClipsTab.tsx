// The "Create Clips" tab: the clip search and one card per suggested clip, with preview
// and export of that stretch alone.

import { Download, Film, Loader2, Play } from "lucide-react";
import { ActionButton } from "../actions/ActionButton";
import { FIND_CLIPS } from "./aiActions";
import { clipLengthText, type ClipSuggestion } from "./aiResults";
import { ErrorBox } from "./ErrorBox";

export interface ClipsTabProps {
  clips: readonly ClipSuggestion[];
  isProcessing: boolean;
  processingMessage: string;
  error: string | null;
  /** The position of the clip being exported, or null. */
  exporting: number | null;
  /** Runs an action of the window (the search again for "Retry"). */
  run(actionId: string): void;
  preview(clip: ClipSuggestion): void;
  exportClip(position: number): void;
}

export function ClipsTab({
  clips,
  isProcessing,
  processingMessage,
  error,
  exporting,
  run,
  preview,
  exportClip,
}: ClipsTabProps) {
  return (
    <div className="ai-tab">
      <p className="ai-tab__intro">
        AI analyzes your transcript and suggests the most engaging segments for a YouTube Short or social
        media clip.
      </p>
      <ActionButton
        actionId={FIND_CLIPS}
        className="button button--primary ai-run-button"
        icon={
          isProcessing ? (
            <Loader2 size={16} className="ai-spin" aria-hidden />
          ) : (
            <Film size={16} aria-hidden />
          )
        }
      >
        {isProcessing ? processingMessage : undefined}
      </ActionButton>
      {error !== null && <ErrorBox message={error} onRetry={() => run(FIND_CLIPS)} />}
      <ul className="ai-clip-list" aria-label="Suggested clips">
        {clips.map((clip, position) => (
          <li key={`${position}:${clip.startTime}`} className="ai-clip">
            <div className="ai-clip__header">
              <span className="ai-clip__title">{clip.title}</span>
              <span className="ai-clip__length">{clipLengthText(clip)}</span>
            </div>
            {clip.reason && <p className="ai-clip__reason">{clip.reason}</p>}
            <div className="ai-clip__actions">
              <button
                type="button"
                className="button ai-small-button"
                title="Seek to this clip's position and play a preview"
                onClick={() => preview(clip)}
              >
                <Play size={14} aria-hidden /> Preview
              </button>
              <button
                type="button"
                className="button ai-small-button"
                title="Export just this segment as a standalone video file"
                // The service renders one export at a time, so one runs at a time from here too.
                disabled={exporting !== null}
                onClick={() => exportClip(position)}
              >
                {exporting === position ? (
                  <Loader2 size={14} className="ai-spin" aria-hidden />
                ) : (
                  <Download size={14} aria-hidden />
                )}{" "}
                Export
              </button>
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}

// The row above the transcript: "Find" with its find bar at the left, and the actions on
// the selected words at the right while words are selected.

import { ChevronDown, ChevronUp, Loader2, Search, X } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import type { ZoneKind } from "../../core/documentTypes";
import { matchCounterText } from "./findMatches";
import { gainButtonLabel, speedButtonLabel } from "./selectionActionLabels";
import type { TranscriptFind } from "./useTranscriptFind";

export interface TranscriptToolRowProps {
  find: TranscriptFind;
  hasSelection: boolean;
  newGainDb: number;
  newSpeed: number;
  retranscribing: boolean;
  onZoneAction(kind: ZoneKind): void;
  onRetranscribe(): void;
}

function FindBar({ find }: { find: TranscriptFind }) {
  const field = useRef<HTMLInputElement>(null);
  const { focusRequest } = find;
  useEffect(() => {
    const frame = requestAnimationFrame(() => field.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [focusRequest]);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    find.step(event.shiftKey ? -1 : 1);
  };
  return (
    <div className="transcript-find" role="search">
      <input
        ref={field}
        className="transcript-find__field"
        type="text"
        placeholder="Search transcript"
        value={find.query}
        onChange={(event) => find.setQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <span className="transcript-find__counter" aria-live="polite">
        {matchCounterText(find.current, find.matches.length)}
      </span>
      <button
        type="button"
        className="transcript-icon-button"
        title="Previous match (Shift+Enter)"
        aria-label="Previous match (Shift+Enter)"
        onClick={() => find.step(-1)}
      >
        <ChevronUp size={14} />
      </button>
      <button
        type="button"
        className="transcript-icon-button"
        title="Next match (Enter)"
        aria-label="Next match (Enter)"
        onClick={() => find.step(1)}
      >
        <ChevronDown size={14} />
      </button>
      <button
        type="button"
        className="transcript-icon-button"
        title="Close search (Esc)"
        aria-label="Close search (Esc)"
        onClick={find.close}
      >
        <X size={14} />
      </button>
    </div>
  );
}

export function TranscriptToolRow({
  find,
  hasSelection,
  newGainDb,
  newSpeed,
  retranscribing,
  onZoneAction,
  onRetranscribe,
}: TranscriptToolRowProps) {
  return (
    <div className="transcript-tools">
      <div className="transcript-tools__find">
        <button type="button" className="transcript-button" title="Find (Ctrl+F)" onClick={find.openFind}>
          <Search size={14} /> Find
        </button>
        {find.open && <FindBar find={find} />}
      </div>
      {hasSelection && (
        <div className="transcript-tools__selection" role="toolbar" aria-label="Selected words">
          <button
            type="button"
            className="transcript-button transcript-button--cut"
            title="Remove this word range from the output"
            onClick={() => onZoneAction("cut")}
          >
            Cut
          </button>
          <button
            type="button"
            className="transcript-button transcript-button--mute"
            title="Silence audio for this word range"
            onClick={() => onZoneAction("mute")}
          >
            Mute
          </button>
          <button
            type="button"
            className="transcript-button transcript-button--gain"
            title="Adjust volume for this word range — positive boosts, negative reduces"
            onClick={() => onZoneAction("gain")}
          >
            {gainButtonLabel(newGainDb)}
          </button>
          <button
            type="button"
            className="transcript-button transcript-button--speed"
            title="Change playback speed for this word range — lower is slower, higher is faster"
            onClick={() => onZoneAction("speed")}
          >
            {speedButtonLabel(newSpeed)}
          </button>
          <button
            type="button"
            className="transcript-button"
            title="Re-run Whisper transcription on this segment"
            disabled={retranscribing}
            onClick={onRetranscribe}
          >
            {retranscribing ? (
              <>
                <Loader2 size={14} className="transcript-spin" /> Re-transcribing...
              </>
            ) : (
              "Re-transcribe"
            )}
          </button>
        </div>
      )}
    </div>
  );
}

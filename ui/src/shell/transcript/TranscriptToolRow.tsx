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

/** The selection bar's zone buttons, in order. */
const ZONE_ACTIONS: ReadonlyArray<{
  kind: ZoneKind;
  title: string;
  label(newGainDb: number, newSpeed: number): string;
}> = [
  { kind: "cut", title: "Remove this word range from the output", label: () => "Cut" },
  { kind: "mute", title: "Silence audio for this word range", label: () => "Mute" },
  {
    kind: "gain",
    title: "Adjust volume for this word range — positive boosts, negative reduces",
    label: (gainDb) => gainButtonLabel(gainDb),
  },
  {
    kind: "speed",
    title: "Change playback speed for this word range — lower is slower, higher is faster",
    label: (_gainDb, speed) => speedButtonLabel(speed),
  },
];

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
      {[
        {
          title: "Previous match (Shift+Enter)",
          icon: <ChevronUp size={14} />,
          onClick: () => find.step(-1),
        },
        { title: "Next match (Enter)", icon: <ChevronDown size={14} />, onClick: () => find.step(1) },
        { title: "Close search (Esc)", icon: <X size={14} />, onClick: find.close },
      ].map(({ title, icon, onClick }) => (
        <button
          key={title}
          type="button"
          className="transcript-icon-button"
          title={title}
          aria-label={title}
          onClick={onClick}
        >
          {icon}
        </button>
      ))}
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
          {ZONE_ACTIONS.map(({ kind, title, label }) => (
            <button
              key={kind}
              type="button"
              className={`transcript-button transcript-button--${kind}`}
              title={title}
              onClick={() => onZoneAction(kind)}
            >
              {label(newGainDb, newSpeed)}
            </button>
          ))}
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

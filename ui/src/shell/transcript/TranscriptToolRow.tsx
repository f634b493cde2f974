// The row above the transcript: "Find" with its find bar at the left, and the actions on
// the selected words at the right while words are selected. The buttons are actions of
// the action table ("search", "selection-…", "retranscribe-selection").

import { ChevronDown, ChevronUp, Loader2, Search, X } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { ActionButton } from "../../actions/ActionButton";
import { useAction } from "../../actions/useAction";
import type { ZoneKind } from "../../core/documentTypes";
import { useShell } from "../ShellContext";
import { matchCounterText } from "./rules/findMatches";
import type { TranscriptFind } from "./useTranscriptFind";

export interface TranscriptToolRowProps {
  find: TranscriptFind;
  hasSelection: boolean;
}

/** The selection bar's zone buttons, in order. */
const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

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
      <button
        type="button"
        className="transcript-find__toggle"
        title="Match whole words only (off: also words that contain the text)"
        aria-pressed={!find.partOfWords}
        onClick={() => find.setPartOfWords(!find.partOfWords)}
      >
        Whole words
      </button>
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

/** "Re-transcribe", with a spinning icon while one runs. */
function RetranscribeButton() {
  const { text, tooltip, enabled, run } = useAction("retranscribe-selection");
  const running = useShell((state) => state.retranscribing);
  return (
    <button type="button" className="transcript-button" title={tooltip} disabled={!enabled} onClick={run}>
      {running && <Loader2 size={14} className="transcript-spin" />}
      {running ? ` ${text}` : text}
    </button>
  );
}

export function TranscriptToolRow({ find, hasSelection }: TranscriptToolRowProps) {
  return (
    <div className="transcript-tools">
      <div className="transcript-tools__find">
        <ActionButton actionId="search" className="transcript-button" icon={<Search size={14} />} />
        {find.open && <FindBar find={find} />}
      </div>
      {hasSelection && (
        <div className="transcript-tools__selection" role="toolbar" aria-label="Selected words">
          {ZONE_KINDS.map((kind) => (
            <ActionButton
              key={kind}
              actionId={`selection-${kind}`}
              className={`transcript-button transcript-button--${kind}`}
            />
          ))}
          <RetranscribeButton />
        </div>
      )}
    </div>
  );
}

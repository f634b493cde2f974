// One segment of the transcript: its speaker label and a wrapping paragraph of its words.

import { memo } from "react";
import type { Segment, ZoneKind } from "../../core/documentTypes";
import type { WordZoneMembership } from "../../core/editDecisions";
import { WordBox, type WordHandlers } from "./WordBox";
import { inAnyZone, wordLookClasses } from "./rules/wordLook";
import { isLowConfidence, wordTooltip } from "./rules/wordTooltip";

export interface ZoneDragRange {
  first: number;
  last: number;
  kind: ZoneKind;
}

export interface SegmentParagraphProps {
  segment: Segment;
  membership: WordZoneMembership;
  selected: ReadonlySet<number>;
  matches: ReadonlySet<number>;
  flagged: ReadonlySet<number>;
  /** Word indices of the states below when they fall in this segment, else -1 or null, so
   * that a change elsewhere leaves this paragraph alone. */
  currentMatch: number;
  playing: number;
  hovered: number;
  drag: ZoneDragRange | null;
  editing: { index: number; text: string } | null;
  confidenceThreshold: number;
  handlers: WordHandlers;
}

export const SegmentParagraph = memo(function SegmentParagraph({
  segment,
  membership,
  selected,
  matches,
  flagged,
  currentMatch,
  playing,
  hovered,
  drag,
  editing,
  confidenceThreshold,
  handlers,
}: SegmentParagraphProps) {
  return (
    <div className="transcript-segment">
      {segment.speaker !== undefined && segment.speaker !== "" && (
        <div className="transcript-segment__speaker">{segment.speaker}</div>
      )}
      <p className="transcript-segment__words">
        {segment.words.map((word, position) => {
          const index = segment.globalStartIndex + position;
          const zones = {
            cut: membership.cut[index] >= 0,
            mute: membership.mute[index] >= 0,
            gain: membership.gain[index] >= 0,
            speed: membership.speed[index] >= 0,
          };
          const zoned = inAnyZone(zones);
          const lowConfidence = isLowConfidence(word, confidenceThreshold, zoned);
          const className = wordLookClasses({
            zones,
            dragKind: drag && index >= drag.first && index <= drag.last ? drag.kind : null,
            match: matches.has(index),
            currentMatch: index === currentMatch,
            selected: selected.has(index),
            playing: index === playing,
            hovered: index === hovered,
            lowConfidence,
            flagged: flagged.has(index),
          });
          return (
            <WordBox
              key={index}
              index={index}
              word={word}
              className={className}
              title={wordTooltip(word, lowConfidence)}
              showRestore={zoned && index === hovered}
              editText={editing?.index === index ? editing.text : null}
              handlers={handlers}
            />
          );
        })}
      </p>
    </div>
  );
});

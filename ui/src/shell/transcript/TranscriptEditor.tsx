// The transcript pane's editor: the tool row and a virtualised list of paragraphs of
// clickable words, one paragraph per segment.

import { defaultRangeExtractor, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import type { Segment } from "../../core/documentTypes";
import { wordZoneMembership } from "../../core/editDecisions";
import { useSettingText } from "../../core/useSettingText";
import { useEditor, useServices, useShell } from "../ShellContext";
import { SegmentParagraph } from "./SegmentParagraph";
import { TranscriptToolRow } from "./TranscriptToolRow";
import { usePlayingWord } from "./usePlayingWord";
import { useTranscriptFind } from "./useTranscriptFind";
import { useWordInteractions } from "./useWordInteractions";
import { indexesWithinMargin, segmentIndexOfWord } from "./rules/virtualRange";
import { CONFIDENCE_THRESHOLD_KEY, confidenceThresholdFromText } from "./rules/wordTooltip";
import "./transcript.css";

const LINE_HEIGHT_PX = 26;
const WORDS_PER_LINE_GUESS = 10;

/** A first guess of a paragraph's height, until it is measured. */
function estimateHeight(segment: Segment | undefined): number {
  const lines = Math.max(1, Math.ceil((segment?.words.length ?? 0) / WORDS_PER_LINE_GUESS));
  return 16 + (segment?.speaker ? 20 : 0) + lines * LINE_HEIGHT_PX;
}

/** The list's scroll position and visible height, followed as it scrolls and resizes. */
function useListView(scrollRef: RefObject<HTMLDivElement | null>) {
  const [view, setView] = useState({ top: 0, height: 0 });
  useEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const update = () =>
      setView((previous) =>
        previous.top === element.scrollTop && previous.height === element.clientHeight
          ? previous
          : { top: element.scrollTop, height: element.clientHeight },
      );
    update();
    element.addEventListener("scroll", update, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", update);
      observer?.disconnect();
    };
  }, [scrollRef]);
  return view;
}

/** A value that concerns one word, passed to a paragraph only when the word is in it. */
function within(index: number, first: number, count: number): number {
  return index >= first && index < first + count ? index : -1;
}

/**
 * The editor of the window's document, working with the window's services: the store,
 * the shell's zone modes and values for new zones, the player's element, the settings.
 */
export function TranscriptEditor() {
  const { editor: store, player, settings, find: findRequests } = useServices();
  const zoneModes = useShell((state) => state.zoneModes);
  const newGainDb = useShell((state) => state.newGainDb);
  const newSpeed = useShell((state) => state.newSpeed);
  const flaggedWords = useShell((state) => state.flaggedWords);
  const words = useEditor((state) => state.words);
  const segments = useEditor((state) => state.segments);
  const cutRanges = useEditor((state) => state.cutRanges);
  const muteRanges = useEditor((state) => state.muteRanges);
  const gainRanges = useEditor((state) => state.gainRanges);
  const speedRanges = useEditor((state) => state.speedRanges);
  const selectedWordIndices = useEditor((state) => state.selectedWordIndices);
  const hoveredWordIndex = useEditor((state) => state.hoveredWordIndex);
  const getMediaElement = useCallback(() => player.element, [player]);

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizerRef = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);
  const view = useListView(scrollRef);
  // A new extractor for each view makes the virtualiser ask again as the list scrolls.
  const rangeExtractor = useCallback(
    (range: Range) => {
      const list = virtualizerRef.current;
      if (!list) return defaultRangeExtractor(range);
      return indexesWithinMargin(range, list.measurementsCache, view.top, view.height);
    },
    [view],
  );
  // Items above the view that change height move the scroll position by the same amount
  // (the virtualiser's default), so the text being read stays where it is. The list reads
  // the virtualiser afresh at every render and hands none of its functions to memoised views.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: segments.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => estimateHeight(segments[index]),
    overscan: 0,
    rangeExtractor,
  });
  useEffect(() => {
    virtualizerRef.current = virtualizer;
  });

  const segmentStarts = useMemo(() => segments.map((segment) => segment.globalStartIndex), [segments]);

  const scrollToSegmentOf = useCallback(
    (wordIndex: number, then?: () => void) => {
      const segmentIndex = segmentIndexOfWord(segmentStarts, wordIndex);
      if (segmentIndex < 0) return;
      virtualizer.scrollToIndex(segmentIndex, {
        align: "center",
        behavior: "smooth",
        onSettled: then && (() => then()),
      });
    },
    [segmentStarts, virtualizer],
  );

  /** Centres a word: directly when it is built, else its paragraph first, then the word. */
  const reveal = useCallback(
    (wordIndex: number) => {
      const centre = () =>
        document
          .getElementById(`word-${wordIndex}`)
          ?.scrollIntoView?.({ block: "center", behavior: "smooth" });
      if (document.getElementById(`word-${wordIndex}`)) centre();
      else scrollToSegmentOf(wordIndex, centre);
    },
    [scrollToSegmentOf],
  );

  const find = useTranscriptFind(words, reveal, findRequests);
  const getStoreTime = useCallback(() => store.getState().currentTime, [store]);
  const playing = usePlayingWord(words, getMediaElement, getStoreTime);
  useEffect(() => {
    if (playing >= 0) scrollToSegmentOf(playing);
    // Only a change of the playing word scrolls, not a change of the segment list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playing]);

  const newZoneValues = useMemo(() => ({ gainDb: newGainDb, speed: newSpeed }), [newGainDb, newSpeed]);
  const interactions = useWordInteractions({ store, zoneModes, newZoneValues, getMediaElement });

  const membership = useMemo(
    () =>
      wordZoneMembership(words, { cut: cutRanges, mute: muteRanges, gain: gainRanges, speed: speedRanges }),
    [words, cutRanges, muteRanges, gainRanges, speedRanges],
  );
  const selected = useMemo(() => new Set(selectedWordIndices), [selectedWordIndices]);
  const matchSet = useMemo(() => new Set(find.matches), [find.matches]);
  const currentMatch = find.matches.length > 0 ? find.matches[find.current] : -1;
  // Redrawn whenever the settings panel changes it, so the change shows at once.
  const confidenceThreshold = confidenceThresholdFromText(useSettingText(settings, CONFIDENCE_THRESHOLD_KEY));
  const { zoneDrag, editing } = interactions;

  return (
    <div className="transcript-editor">
      <TranscriptToolRow find={find} hasSelection={selectedWordIndices.length > 0} />
      <div
        ref={scrollRef}
        className="transcript-list"
        data-testid="transcript-list"
        onMouseUp={interactions.release}
        onClick={interactions.areaClick}
      >
        <div className="transcript-list__content" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const segment = segments[item.index];
            const first = segment.globalStartIndex;
            const count = segment.words.length;
            const dragHere = zoneDrag && zoneDrag.last >= first && zoneDrag.first < first + count;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="transcript-list__item"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <SegmentParagraph
                  segment={segment}
                  membership={membership}
                  selected={selected}
                  matches={matchSet}
                  flagged={flaggedWords}
                  currentMatch={within(currentMatch, first, count)}
                  playing={within(playing, first, count)}
                  hovered={within(hoveredWordIndex ?? -1, first, count)}
                  drag={dragHere ? zoneDrag : null}
                  editing={editing && within(editing.index, first, count) >= 0 ? editing : null}
                  confidenceThreshold={confidenceThreshold}
                  handlers={interactions.handlers}
                />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}

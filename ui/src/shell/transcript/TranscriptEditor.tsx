// The transcript pane's editor: the tool row and a virtualised list of paragraphs of
// clickable words, one paragraph per segment.

import { defaultRangeExtractor, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { useStore } from "zustand";
import type { Segment, ZoneKind } from "../../core/documentTypes";
import { addZoneOverSelection } from "../../actions/zoneEdits";
import { wordZoneMembership } from "../../core/editDecisions";
import { editorStore, type EditorStore } from "../../core/editorStore";
import { defaultSettingsStore, type SettingsStore } from "../../core/store/settingsStore";
import { findMediaElement } from "./mediaElement";
import { SegmentParagraph } from "./SegmentParagraph";
import { TranscriptToolRow } from "./TranscriptToolRow";
import { usePlayingWord } from "./usePlayingWord";
import { useRetranscribe } from "./useRetranscribe";
import { useTranscriptFind } from "./useTranscriptFind";
import { useWordInteractions } from "./useWordInteractions";
import { indexesWithinMargin, segmentIndexOfWord } from "./virtualRange";
import { readConfidenceThreshold } from "./wordTooltip";
import type { ZoneModes } from "../shellStore";
import "./transcript.css";

export interface TranscriptEditorProps {
  /** The shell's four zone modes (at most one on). */
  zoneModes: ZoneModes;
  /** The shell's gain for new gain zones, dB. */
  newGainDb: number;
  /** The shell's speed for new speed zones. */
  newSpeed: number;
  /** Words another view points out (marked until it stops). */
  flaggedWords?: ReadonlySet<number>;
  /** Shows a modal message box (re-transcription failures). */
  showMessage(text: string): void;
  /** The window's media element; by default the page's first video element. */
  getMediaElement?: () => HTMLMediaElement | null;
  store?: EditorStore;
  settings?: SettingsStore;
  /** The HTTP client for the processing service; the window's fetch by default. */
  fetch?: typeof fetch;
}

const LINE_HEIGHT_PX = 26;
const NONE_FLAGGED: ReadonlySet<number> = new Set();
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

export function TranscriptEditor({
  zoneModes,
  newGainDb,
  newSpeed,
  flaggedWords = NONE_FLAGGED,
  showMessage,
  getMediaElement = findMediaElement,
  store = editorStore,
  settings,
  fetch: fetchImpl,
}: TranscriptEditorProps) {
  const words = useStore(store, (state) => state.words);
  const segments = useStore(store, (state) => state.segments);
  const cutRanges = useStore(store, (state) => state.cutRanges);
  const muteRanges = useStore(store, (state) => state.muteRanges);
  const gainRanges = useStore(store, (state) => state.gainRanges);
  const speedRanges = useStore(store, (state) => state.speedRanges);
  const selectedWordIndices = useStore(store, (state) => state.selectedWordIndices);
  const hoveredWordIndex = useStore(store, (state) => state.hoveredWordIndex);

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

  const find = useTranscriptFind(words, reveal);
  const getStoreTime = useCallback(() => store.getState().currentTime, [store]);
  const playing = usePlayingWord(words, getMediaElement, getStoreTime);
  useEffect(() => {
    if (playing >= 0) scrollToSegmentOf(playing);
    // Only a change of the playing word scrolls, not a change of the segment list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playing]);

  const retranscription = useRetranscribe(store, showMessage, fetchImpl);
  const newZoneValues = useMemo(() => ({ gainDb: newGainDb, speed: newSpeed }), [newGainDb, newSpeed]);
  const interactions = useWordInteractions({ store, zoneModes, newZoneValues, getMediaElement });

  const onZoneAction = useCallback(
    (kind: ZoneKind) => {
      const check = kind === "cut" ? "cutSelectedWords" : undefined;
      addZoneOverSelection(store.getState(), kind, newZoneValues, { check });
    },
    [store, newZoneValues],
  );

  const membership = useMemo(
    () =>
      wordZoneMembership(words, { cut: cutRanges, mute: muteRanges, gain: gainRanges, speed: speedRanges }),
    [words, cutRanges, muteRanges, gainRanges, speedRanges],
  );
  const selected = useMemo(() => new Set(selectedWordIndices), [selectedWordIndices]);
  const matchSet = useMemo(() => new Set(find.matches), [find.matches]);
  const currentMatch = find.matches.length > 0 ? find.matches[find.current] : -1;
  // Read at every drawing, so a change in the settings panel shows at once.
  const confidenceThreshold = readConfidenceThreshold(settings ?? defaultSettingsStore());
  const { zoneDrag, editing } = interactions;

  return (
    <div className="transcript-editor">
      <TranscriptToolRow
        find={find}
        hasSelection={selectedWordIndices.length > 0}
        newGainDb={newGainDb}
        newSpeed={newSpeed}
        retranscribing={retranscription.running}
        onZoneAction={onZoneAction}
        onRetranscribe={() => void retranscription.start()}
      />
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

// The find bar's state: open or not, the query, the match list and the current match.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { Word } from "../../core/documentTypes";
import { isFormFieldTarget } from "../keyboard/formFields";
import type { FindRequests } from "./findRequests";
import { findMatches, shownMatchPosition, stepMatchPosition } from "./rules/findMatches";
import { openModalDialog } from "../keyboard/modalDialogs";

export interface TranscriptFind {
  open: boolean;
  query: string;
  /** Words match when they contain the query (off: only whole words match). */
  partOfWords: boolean;
  matches: number[];
  /** Position of the current match within `matches`, clamped to the last. */
  current: number;
  /** Grows at every request to focus the field; the bar focuses it on the next frame. */
  focusRequest: number;
  openFind(): void;
  close(): void;
  setQuery(query: string): void;
  setPartOfWords(on: boolean): void;
  step(delta: 1 | -1): void;
}

const NO_MATCHES: number[] = [];

/** `reveal` brings a word into view, centred, with smooth scrolling. */
export function useTranscriptFind(
  words: readonly Word[],
  reveal: (wordIndex: number) => void,
  /** The window's find requests: the "search" action opens this find bar through them. */
  requests: FindRequests,
): TranscriptFind {
  const [open, setOpen] = useState(false);
  const [query, setQueryText] = useState("");
  const [stored, setStored] = useState(0);
  const [focusRequest, setFocusRequest] = useState(0);
  const [partOfWords, setPartOfWordsFlag] = useState(false);
  // A closed find bar highlights nothing; its query comes back when it opens again.
  const matches = useMemo(
    () => (open ? findMatches(words, query, partOfWords) : NO_MATCHES),
    [open, words, query, partOfWords],
  );
  const current = shownMatchPosition(stored, matches.length);

  const openFind = useCallback(() => {
    setOpen(true);
    setFocusRequest((count) => count + 1);
  }, []);

  const close = useCallback(() => setOpen(false), []);

  const setQuery = useCallback((text: string) => {
    setQueryText(text);
    setStored(0);
  }, []);

  const setPartOfWords = useCallback((on: boolean) => {
    setPartOfWordsFlag(on);
    setStored(0);
  }, []);

  const latest = useRef({ matches, current, reveal, open });
  useLayoutEffect(() => {
    latest.current = { matches, current, reveal, open };
  });

  const step = useCallback((delta: 1 | -1) => {
    const { matches: list, current: position, reveal: show } = latest.current;
    if (list.length === 0) return;
    const next = stepMatchPosition(position, list.length, delta);
    setStored(next);
    show(list[next]);
  }, []);

  useEffect(() => requests.register(openFind), [requests, openFind]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // Behind a modal dialog neither Ctrl+F nor the find bar's keys act.
      if (openModalDialog() !== null) return;
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        openFind();
        return;
      }
      if (!latest.current.open) return;
      if (event.key === "Escape") {
        event.preventDefault();
        close();
      } else if (event.key === "Enter" && !isFormFieldTarget(event.target)) {
        event.preventDefault();
        step(event.shiftKey ? -1 : 1);
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [openFind, close, step]);

  return {
    open,
    query,
    partOfWords,
    matches,
    current,
    focusRequest,
    openFind,
    close,
    setQuery,
    setPartOfWords,
    step,
  };
}

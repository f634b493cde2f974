// The word at the playback position, polled four times a second rather than on every frame.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { Word } from "../../core/documentTypes";
import { getWordAtTime } from "../../core/editDecisions";

export const PLAYING_WORD_POLL_MS = 250;

/**
 * Polls the media element's position while there are words. Without a media element the
 * store's mirrored position stands in.
 */
export function usePlayingWord(
  words: readonly Word[],
  getMediaElement: () => HTMLMediaElement | null,
  getStoreTime: () => number,
): number {
  const [playing, setPlaying] = useState(-1);
  const sources = useRef({ getMediaElement, getStoreTime });
  useLayoutEffect(() => {
    sources.current = { getMediaElement, getStoreTime };
  });

  useEffect(() => {
    if (words.length === 0) return;
    const poll = () => {
      const media = sources.current.getMediaElement();
      const time = media ? media.currentTime : sources.current.getStoreTime();
      const index = getWordAtTime(words, time);
      // setState with the same value renders nothing, so the index changes only when it differs.
      setPlaying(index);
    };
    poll();
    const timer = window.setInterval(poll, PLAYING_WORD_POLL_MS);
    return () => window.clearInterval(timer);
  }, [words]);

  return words.length === 0 ? -1 : playing;
}

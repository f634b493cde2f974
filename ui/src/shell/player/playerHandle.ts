// The one media element of the window, reachable by the parts that act on it directly
// (keyboard transport, transcript, timeline, zone preview), with the player's seek and
// play/pause.

import type { EditorStore } from "../../core/editorStore";
import { playbackEditOf, seekPlayback, type RateForSpeed } from "./rules/playbackSync";

export interface PlayerHandle {
  /** The media element while the player is shown, else null. */
  readonly element: HTMLVideoElement | null;
  attach(element: HTMLVideoElement): void;
  detach(element: HTMLVideoElement): void;
  /** Moves playback to the time, or on to the next kept stretch when the export drops it. */
  seek(time: number): void;
  /** Plays when paused, else pauses. */
  toggle(): void;
  /** The element's rate for a speed zone's speed (the keyboard's shuttle may scale it). */
  readonly rateFor?: RateForSpeed;
}

export function createPlayerHandle(
  editor: EditorStore,
  reportError: (error: unknown) => void,
  rateFor?: RateForSpeed,
): PlayerHandle {
  let element: HTMLVideoElement | null = null;
  return {
    rateFor,
    get element() {
      return element;
    },
    attach(next) {
      element = next;
    },
    detach(previous) {
      if (element === previous) element = null;
    },
    seek(time) {
      if (!element || !Number.isFinite(time)) return;
      const reached = seekPlayback(element, time, playbackEditOf(editor.getState()), rateFor);
      editor.getState().setCurrentTime(reached);
    },
    toggle() {
      if (!element) return;
      // A play request cut short by a pause or a new source is not a failure.
      if (element.paused)
        element.play().catch((error: unknown) => {
          if (!(error instanceof DOMException && error.name === "AbortError")) reportError(error);
        });
      else element.pause();
    },
  };
}

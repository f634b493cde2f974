// Plays a short stretch around a zone on the page's media element and pauses at its end.
// The player's own rules go on acting meanwhile (cuts skipped, mutes, speeds), so the
// preview lets the user hear the edit in context.

import type { PreviewWindow } from "./rules/zoneRules";

export interface PreviewElement {
  currentTime: number;
  readonly paused: boolean;
  readonly ended: boolean;
  play(): Promise<void> | void;
  pause(): void;
}

export interface PreviewDeps {
  element: PreviewElement;
  window: PreviewWindow;
  /** Mirrors a position the preview sets into the store. */
  setCurrentTime(seconds: number): void;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
  /** A play request that fails for another reason than being cut short. */
  reportError(error: unknown): void;
}

/** Starts the preview; the returned function ends its frame loop (the media keeps playing). */
export function startZonePreview(deps: PreviewDeps): () => void {
  const { element, window: stretch } = deps;
  let frame: number | null = null;

  element.currentTime = stretch.start;
  deps.setCurrentTime(stretch.start);
  const playing = element.play();
  if (playing && typeof playing.catch === "function") {
    playing.catch((error: unknown) => {
      // A pause or a new source before playback began is not a failure.
      if (!(error instanceof DOMException && error.name === "AbortError")) deps.reportError(error);
    });
  }

  const onFrame = () => {
    frame = null;
    if (element.paused || element.ended) return;
    if (element.currentTime >= stretch.stop) {
      element.pause();
      element.currentTime = stretch.stop;
      deps.setCurrentTime(stretch.stop);
      return;
    }
    frame = deps.requestFrame(onFrame);
  };
  frame = deps.requestFrame(onFrame);

  return () => {
    if (frame !== null) deps.cancelFrame(frame);
    frame = null;
  };
}

// Drives the playback sync from the media element's events and the display's frames,
// and mirrors the element's position, duration and playing state into the editor store.

import type { EditorStore } from "../../core/editorStore";
import { syncPlayback, type PlaybackTarget, type RateForSpeed } from "./playbackSync";

/** The media element as the driver sees it. */
export interface DrivenMedia extends PlaybackTarget, EventTarget {
  readonly paused: boolean;
  readonly ended: boolean;
  readonly duration: number;
  readonly readyState: number;
}

/** HTMLMediaElement.HAVE_METADATA: the duration is known. */
const HAVE_METADATA = 1;

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export const animationFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(() => callback()),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/**
 * Starts driving the element; returns the teardown, which removes the event handling,
 * cancels any frame request and resets the rate to 1.
 */
export function attachPlaybackDriver(
  media: DrivenMedia,
  editor: EditorStore,
  frames: FrameScheduler = animationFrames,
  rateFor?: RateForSpeed,
): () => void {
  let pendingFrame: number | null = null;

  const sync = () => {
    // The zone lists are read afresh each time, so edits made while playing take effect.
    const time = syncPlayback(media, editor.getState(), rateFor);
    editor.getState().setCurrentTime(time);
  };

  const cancelPending = () => {
    if (pendingFrame !== null) frames.cancel(pendingFrame);
    pendingFrame = null;
  };

  const requestSync = () => {
    cancelPending();
    pendingFrame = frames.request(() => {
      pendingFrame = null;
      sync();
    });
  };

  const frameLoop = () => {
    pendingFrame = null;
    sync();
    if (!media.paused && !media.ended) pendingFrame = frames.request(frameLoop);
  };

  const handlers: Record<string, () => void> = {
    timeupdate: requestSync,
    playing: () => {
      editor.getState().setIsPlaying(true);
      cancelPending();
      pendingFrame = frames.request(frameLoop);
    },
    pause: () => {
      editor.getState().setIsPlaying(false);
      cancelPending();
      sync();
    },
    loadedmetadata: () => {
      const duration = media.duration;
      editor.getState().setDuration(Number.isFinite(duration) && duration > 0 ? duration : 0);
      sync();
    },
    seeked: sync,
  };

  for (const [name, handler] of Object.entries(handlers)) media.addEventListener(name, handler);
  // Metadata read before the driver was attached would otherwise never reach the store.
  if (media.readyState >= HAVE_METADATA) handlers.loadedmetadata();
  return () => {
    for (const [name, handler] of Object.entries(handlers)) media.removeEventListener(name, handler);
    cancelPending();
    media.playbackRate = 1;
  };
}

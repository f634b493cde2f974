// Drives the playback sync from the media element's events and the display's frames,
// and mirrors the element's position, duration and playing state into the editor store.

import type { EditorStore } from "../../core/editorStore";
import { playbackEditOf, syncPlayback, type PlaybackTarget, type RateForSpeed } from "./rules/playbackSync";

/** The media element as the driver sees it. */
export interface DrivenMedia extends PlaybackTarget, EventTarget {
  /** The address of the media the element holds ("" when none). */
  readonly currentSrc: string;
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

/** Whether the element holds the media at that URL. */
function holdsMedia(media: DrivenMedia, url: string | null): boolean {
  if (!url || !media.currentSrc) return false;
  try {
    return new URL(url).href === media.currentSrc;
  } catch {
    return false;
  }
}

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
    // The edit is read afresh each time, so edits made while playing take effect.
    const time = syncPlayback(media, playbackEditOf(editor.getState()), rateFor);
    editor.getState().setCurrentTime(time);
  };

  const cancelPending = () => {
    if (pendingFrame !== null) frames.cancel(pendingFrame);
    pendingFrame = null;
  };

  // A frame already coming syncs anyway. Replacing it would end the frame loop while
  // playing, leaving only the position updates (a few a second) to jump the cuts.
  const requestSync = () => {
    if (pendingFrame !== null) return;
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

  // A document replaced on the same media (a project of the open recording loaded, the
  // same file opened again) starts with no duration, yet the element keeps its source and
  // reads no metadata again: without this the store would stay at 0 s and refuse every zone.
  // Done after the change, so the other subscribers see the replacement first.
  let restoring = false;
  const stopFollowingDocument = editor.subscribe((state, previous) => {
    if (restoring || state.duration !== 0 || previous.duration === 0) return;
    restoring = true;
    queueMicrotask(() => {
      restoring = false;
      const current = editor.getState();
      if (
        current.duration === 0 &&
        media.readyState >= HAVE_METADATA &&
        holdsMedia(media, current.videoUrl)
      ) {
        handlers.loadedmetadata();
      }
    });
  });

  return () => {
    stopFollowingDocument();
    for (const [name, handler] of Object.entries(handlers)) media.removeEventListener(name, handler);
    cancelPending();
    media.playbackRate = 1;
  };
}

// What each shortcut does. Transport actions act on the media element directly; the
// player's playback sync then mirrors the result into the store, skipping cut zones.

import type { ActionId } from "../../core/keybindings";
import { hasMinimumLength, wordRangeSpan } from "../../core/editDecisions";
import type { EditorStore } from "../../core/editorStore";
import {
  getShuttleValue,
  playbackRateFor,
  setShuttleRate,
  setShuttleValue,
  SHUTTLE_MAX,
  SHUTTLE_MIN,
  SHUTTLE_MIN_RATE,
  SHUTTLE_STEP,
  zoneSpeedAt,
} from "./shuttle";

export const JUMP_SECONDS = 5;
export const REVERSE_STEP_SECONDS = 2;

export interface ShortcutContext {
  store: EditorStore;
  /** The window's video element, or null while none exists. */
  media: HTMLMediaElement | null;
  /** The keyboard save of the open project. */
  save(): unknown;
  /** The toolbar's "Export" button: opens or closes the export panel. */
  toggleExport(): void;
  /** The transcript editor's "Find" button; nothing when the editor is not shown. */
  openFind(): void;
  /** Opens the shortcut reference sheet, or closes it when open. */
  toggleHelp(): void;
}

function play(media: HTMLMediaElement): void {
  try {
    // A play() interrupted by a pause rejects; that is not a failure worth reporting.
    void media.play()?.catch?.((error: unknown) => console.warn("Playback did not start:", error));
  } catch (error) {
    console.warn("Playback did not start:", error);
  }
}

/** Sets the element's rate for the shuttle rate at its position (speed zones multiply it). */
function applyShuttleRate(store: EditorStore, media: HTMLMediaElement, shuttleRate: number): void {
  setShuttleRate(shuttleRate);
  const rate = playbackRateFor(zoneSpeedAt(store.getState().speedRanges, media.currentTime));
  try {
    if (media.playbackRate !== rate) media.playbackRate = rate;
  } catch (error) {
    console.warn("Playback rate refused:", rate, error);
  }
}

function mediaDuration(context: ShortcutContext, media: HTMLMediaElement): number {
  return Number.isFinite(media.duration) ? media.duration : context.store.getState().duration;
}

/** Cuts the selected words' span, else the range between the mark points (clearing them). */
function cut(store: EditorStore): void {
  const editor = store.getState();
  if (editor.selectedWordIndices.length > 0) {
    const span = wordRangeSpan(editor.words, editor.selectedWordIndices);
    if (span) editor.addCutRange(span.start, span.end);
    return;
  }
  const { markInTime, markOutTime } = editor;
  if (markInTime === null || markOutTime === null) return;
  const start = Math.min(markInTime, markOutTime);
  const end = Math.max(markInTime, markOutTime);
  if (hasMinimumLength(start, end)) editor.addCutRange(start, end);
  editor.clearMarkRange();
}

type Action = (context: ShortcutContext) => void;
type MediaAction = (media: HTMLMediaElement, context: ShortcutContext) => void;

/** Actions on the media element do nothing while there is none. */
const withMedia =
  (action: MediaAction): Action =>
  (context) => {
    if (context.media) action(context.media, context);
  };

export const SHORTCUT_ACTIONS: Readonly<Record<ActionId, Action>> = {
  undo: ({ store }) => store.getState().undo(),
  redo: ({ store }) => store.getState().redo(),
  cut: ({ store }) => cut(store),
  "play-pause": withMedia((media) => (media.paused ? play(media) : media.pause())),
  "slow-down": withMedia((media, { store }) => {
    const value = Math.max(getShuttleValue() - SHUTTLE_STEP, SHUTTLE_MIN);
    setShuttleValue(value);
    if (value < 0) {
      media.currentTime = Math.max(0, media.currentTime - REVERSE_STEP_SECONDS);
      return;
    }
    applyShuttleRate(store, media, value);
    if (media.paused) play(media);
  }),
  pause: withMedia((media, { store }) => {
    media.pause();
    setShuttleValue(1);
    applyShuttleRate(store, media, 1);
  }),
  "speed-up": withMedia((media, { store }) => {
    const value = Math.min(getShuttleValue() + SHUTTLE_STEP, SHUTTLE_MAX);
    setShuttleValue(value);
    applyShuttleRate(store, media, Math.max(value, SHUTTLE_MIN_RATE));
    if (media.paused) play(media);
  }),
  rewind: withMedia((media) => {
    media.currentTime = Math.max(0, media.currentTime - JUMP_SECONDS);
  }),
  forward: withMedia((media, context) => {
    media.currentTime = Math.min(mediaDuration(context, media), media.currentTime + JUMP_SECONDS);
  }),
  "mark-in": withMedia((media, { store }) => store.getState().setMarkInTime(media.currentTime)),
  "mark-out": withMedia((media, { store }) => store.getState().setMarkOutTime(media.currentTime)),
  save: ({ save }) => void save(),
  export: ({ store, toggleExport }) => {
    if (store.getState().videoPath) toggleExport();
  },
  search: ({ openFind }) => openFind(),
  help: ({ toggleHelp }) => toggleHelp(),
};

export function isActionId(id: string): id is ActionId {
  return Object.prototype.hasOwnProperty.call(SHORTCUT_ACTIONS, id);
}

/** Runs the action with that id; false for an id no action has. */
export function runShortcutAction(id: string, context: ShortcutContext): boolean {
  if (!isActionId(id)) return false;
  SHORTCUT_ACTIONS[id](context);
  return true;
}

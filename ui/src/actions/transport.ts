// Transport: play, pause, the J/K/L shuttle, jumps and the mark points. They act on the
// media element directly; the player's playback sync then mirrors the result into the
// store, skipping cut zones. Without a media element they do nothing.

import { SHUTTLE_MAX, SHUTTLE_MIN, SHUTTLE_MIN_RATE, SHUTTLE_STEP } from "./shuttle";
import { speedAt } from "../core/editDecisions";
import type { Action, ActionContext } from "./action";

export const JUMP_SECONDS = 5;
export const REVERSE_STEP_SECONDS = 2;

function play(media: HTMLMediaElement): void {
  try {
    // A play() interrupted by a pause rejects; that is not a failure worth reporting.
    void media.play()?.catch?.((error: unknown) => console.warn("Playback did not start:", error));
  } catch (error) {
    console.warn("Playback did not start:", error);
  }
}

/** Sets the element's rate for the shuttle rate at its position (speed zones multiply it). */
function applyShuttleRate(
  { editor, shuttle }: ActionContext,
  media: HTMLMediaElement,
  shuttleRate: number,
): void {
  shuttle.rate = shuttleRate;
  const rate = shuttle.playbackRateFor(speedAt(media.currentTime, editor.getState().speedRanges));
  try {
    if (media.playbackRate !== rate) media.playbackRate = rate;
  } catch (error) {
    console.warn("Playback rate refused:", rate, error);
  }
}

type MediaPerform = (media: HTMLMediaElement, context: ActionContext) => void;

/** A perform on the window's media element, doing nothing while there is none. */
const withMedia =
  (perform: MediaPerform) =>
  (context: ActionContext): void => {
    const media = context.player.element;
    if (media) perform(media, context);
  };

export const TRANSPORT_ACTIONS: readonly Action[] = [
  {
    id: "play-pause",
    label: "Play / Pause",
    tooltip: "Play, or pause while playing",
    defaultKeys: { standard: "Space", leftHand: "Space" },
    category: "transport",
    perform: withMedia((media) => (media.paused ? play(media) : media.pause())),
  },
  {
    id: "rewind",
    label: "Rewind 5s",
    tooltip: "Move playback back 5 seconds",
    defaultKeys: { standard: "ArrowLeft", leftHand: "Q" },
    category: "transport",
    perform: withMedia((media) => {
      media.currentTime = Math.max(0, media.currentTime - JUMP_SECONDS);
    }),
  },
  {
    id: "forward",
    label: "Forward 5s",
    tooltip: "Move playback forward 5 seconds",
    defaultKeys: { standard: "ArrowRight", leftHand: "E" },
    category: "transport",
    perform: withMedia((media, { editor }) => {
      const duration = Number.isFinite(media.duration) ? media.duration : editor.getState().duration;
      media.currentTime = Math.min(duration, media.currentTime + JUMP_SECONDS);
    }),
  },
  {
    id: "speed-up",
    label: "Speed Up",
    tooltip: "Play faster, up to 4x",
    defaultKeys: { standard: "L", leftHand: "W" },
    category: "transport",
    perform: withMedia((media, context) => {
      const { shuttle } = context;
      shuttle.value = Math.min(shuttle.value + SHUTTLE_STEP, SHUTTLE_MAX);
      applyShuttleRate(context, media, Math.max(shuttle.value, SHUTTLE_MIN_RATE));
      if (media.paused) play(media);
    }),
  },
  {
    id: "slow-down",
    label: "Slow Down",
    tooltip: "Play slower; below zero, step back 2 seconds at a time",
    defaultKeys: { standard: "J", leftHand: "S" },
    category: "transport",
    perform: withMedia((media, context) => {
      const { shuttle } = context;
      shuttle.value = Math.max(shuttle.value - SHUTTLE_STEP, SHUTTLE_MIN);
      if (shuttle.value < 0) {
        media.currentTime = Math.max(0, media.currentTime - REVERSE_STEP_SECONDS);
        return;
      }
      applyShuttleRate(context, media, shuttle.value);
      if (media.paused) play(media);
    }),
  },
  {
    id: "pause",
    label: "Pause",
    tooltip: "Pause and return to normal speed",
    defaultKeys: { standard: "K", leftHand: "D" },
    category: "transport",
    perform: withMedia((media, context) => {
      media.pause();
      context.shuttle.value = 1;
      applyShuttleRate(context, media, 1);
    }),
  },
  {
    id: "mark-in",
    label: "Mark In Point",
    tooltip: "Set the mark-in point at the playback position",
    defaultKeys: { standard: "I", leftHand: "A" },
    category: "edit",
    perform: withMedia((media, { editor }) => editor.getState().setMarkInTime(media.currentTime)),
  },
  {
    id: "mark-out",
    label: "Mark Out Point",
    tooltip: "Set the mark-out point at the playback position",
    defaultKeys: { standard: "O", leftHand: "F" },
    category: "edit",
    perform: withMedia((media, { editor }) => editor.getState().setMarkOutTime(media.currentTime)),
  },
];

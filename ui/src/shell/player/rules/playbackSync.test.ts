import { describe, expect, it } from "vitest";
import type { CutRange, MuteRange, SpeedRange, Word } from "../../../core/documentTypes";
import { getKeepSegments } from "../../../core/editDecisions";
import { ABC } from "../../../test/words";
import { speedAt } from "../../../core/editDecisions";
import { formatClock, seekPlayback, syncPlayback, type PlaybackEdit } from "./playbackSync";

const cut = (start: number, end: number, n = 0): CutRange => ({ id: `cut_${n}`, start, end });
const mute = (start: number, end: number): MuteRange => ({ id: "mute", start, end });
const speed = (start: number, end: number, value: number): SpeedRange => ({
  id: "s",
  start,
  end,
  speed: value,
});

interface EditParts {
  words?: Word[];
  cutRanges?: CutRange[];
  duration?: number;
  muteRanges?: MuteRange[];
  speedRanges?: SpeedRange[];
}

/** The edit of a 20 s recording, its keep segments made as the store makes them. */
function zones({
  words = [],
  cutRanges = [],
  duration = 20,
  muteRanges = [],
  speedRanges = [],
}: EditParts = {}): PlaybackEdit {
  return { keepSegments: getKeepSegments(words, cutRanges, duration), duration, muteRanges, speedRanges };
}

/** A media element stand-in that counts writes, so needless touches show. */
function target(currentTime: number) {
  const writes = { currentTime: 0, muted: 0, playbackRate: 0 };
  let time = currentTime;
  let muted = false;
  let rate = 1;
  return {
    writes,
    get currentTime() {
      return time;
    },
    set currentTime(value: number) {
      writes.currentTime++;
      time = value;
    },
    get muted() {
      return muted;
    },
    set muted(value: boolean) {
      writes.muted++;
      muted = value;
    },
    get playbackRate() {
      return rate;
    },
    set playbackRate(value: number) {
      writes.playbackRate++;
      rate = value;
    },
  };
}

describe("what the preview plays", () => {
  it.each<[string, number, EditParts, number]>([
    ["inside a cut jumps to its end", 10.5, { cutRanges: [cut(10, 12)] }, 12],
    ["at a cut's start jumps", 10, { cutRanges: [cut(10, 12)] }, 12],
    ["at a cut's end stays", 12, { cutRanges: [cut(10, 12)] }, 12],
    ["touching cuts are crossed together", 11, { cutRanges: [cut(10, 12), cut(12, 14)] }, 14],
    ["overlapping cuts are crossed together", 10, { cutRanges: [cut(10, 12), cut(11, 13)] }, 13],
    ["a cut to the end goes to the end", 16, { cutRanges: [cut(15, 20)] }, 20],
    ["the lead-in before the first word plays", 0.2, { words: ABC }, 0.2],
    ["the tail after the last word plays", 5, { words: ABC }, 5],
    // B (1.2–1.6) is deleted: the export drops 1.0–2.0, beyond the cut itself.
    [
      "the pause before a deleted word is skipped with it",
      1.05,
      { words: ABC, cutRanges: [cut(1.2, 1.6)] },
      2.0,
    ],
  ])("%s", (_name, from, parts, to) => {
    expect(syncPlayback(target(from), zones(parts))).toBe(to);
  });

  it("crosses a chain of cuts back to back in one sync", () => {
    const eleven = Array.from({ length: 11 }, (_, i) => cut(i, i + 1, i));
    const media = target(0);
    expect(syncPlayback(media, zones({ cutRanges: eleven }))).toBe(11);
    expect(media.currentTime).toBe(11);
  });
});

describe("the sync", () => {
  it("moves the element only after a jump, and touches mute and rate only on change", () => {
    const media = target(5);
    const plain = zones({ cutRanges: [cut(10, 12)] });
    expect(syncPlayback(media, plain)).toBe(5);
    expect(media.writes).toEqual({ currentTime: 0, muted: 0, playbackRate: 0 });
    media.currentTime = 10.2;
    expect(syncPlayback(media, plain)).toBe(12);
    expect(media.writes.currentTime).toBe(2);
  });

  it("mutes inside a mute zone and unmutes as soon as the position leaves it", () => {
    const media = target(3);
    const muting = zones({ muteRanges: [mute(2, 4)] });
    syncPlayback(media, muting);
    expect(media.muted).toBe(true);
    media.currentTime = 4;
    syncPlayback(media, muting);
    expect(media.muted).toBe(false);
  });

  it("plays a speed zone at its speed, the first in list order when zones overlap, else at 1", () => {
    const speeds = [speed(2, 6, 2), speed(4, 8, 0.5)];
    expect(speedAt(5, speeds)).toBe(2);
    expect(speedAt(7, speeds)).toBe(0.5);
    expect(speedAt(8, speeds)).toBe(1);
    const media = target(3);
    syncPlayback(media, zones({ speedRanges: speeds }));
    expect(media.playbackRate).toBe(2);
    media.currentTime = 9;
    syncPlayback(media, zones({ speedRanges: speeds }));
    expect(media.playbackRate).toBe(1);
  });

  it("scales the rate through the given rate rule (the keyboard's shuttle)", () => {
    const media = target(3);
    syncPlayback(media, zones({ speedRanges: [speed(2, 6, 2)] }), (zoneSpeed) => zoneSpeed * 1.5);
    expect(media.playbackRate).toBe(3);
  });

  it("seeks past a cut and sets the rate at the landing point", () => {
    const media = target(0);
    const reached = seekPlayback(
      media,
      11,
      zones({ cutRanges: [cut(10, 12)], speedRanges: [speed(12, 20, 2)] }),
    );
    expect(reached).toBe(12);
    expect(media.currentTime).toBe(12);
    expect(media.playbackRate).toBe(2);
  });
});

describe("the time text", () => {
  it.each([
    [0, "0:00"],
    [75.9, "1:15"],
    [3725, "62:05"],
    [59.999, "0:59"],
    [Number.NaN, "0:00"],
  ])("shows %d s as %s", (seconds, text) => expect(formatClock(seconds)).toBe(text));
});

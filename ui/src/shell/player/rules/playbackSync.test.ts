import { describe, expect, it } from "vitest";
import type { CutRange, MuteRange, SpeedRange } from "../../../core/documentTypes";
import {
  formatClock,
  seekPlayback,
  skipCuts,
  speedAt,
  syncPlayback,
  type PlaybackZones,
} from "./playbackSync";

const cut = (start: number, end: number, n = 0): CutRange => ({ id: `cut_${n}`, start, end });
const mute = (start: number, end: number): MuteRange => ({ id: "mute", start, end });
const speed = (start: number, end: number, value: number): SpeedRange => ({
  id: "s",
  start,
  end,
  speed: value,
});

function zones(partial: Partial<PlaybackZones> = {}): PlaybackZones {
  return { cutRanges: [], muteRanges: [], speedRanges: [], ...partial };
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

describe("cut skipping", () => {
  it.each([
    ["inside a cut jumps to its end", 10.5, [cut(10, 12)], 12, 1],
    ["at a cut's start jumps", 10, [cut(10, 12)], 12, 1],
    ["at a cut's end stays", 12, [cut(10, 12)], 12, 0],
    ["touching cuts are crossed together", 11, [cut(10, 12), cut(12, 14)], 14, 2],
    ["overlapping cuts are crossed together", 10, [cut(10, 12), cut(11, 13)], 13, 2],
    ["the first cut in list order wins", 11, [cut(10, 15), cut(9, 12)], 15, 1],
  ])("%s", (_name, from, cuts, to, jumps) => {
    expect(skipCuts(from, cuts)).toEqual({ time: to, jumps });
  });

  it("crosses at most ten cuts per sync, the next sync the rest", () => {
    const eleven = Array.from({ length: 11 }, (_, i) => cut(i, i + 1, i));
    const media = target(0);
    expect(syncPlayback(media, zones({ cutRanges: eleven }))).toBe(10);
    expect(media.currentTime).toBe(10);
    expect(syncPlayback(media, zones({ cutRanges: eleven }))).toBe(11);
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

import { describe, expect, it } from "vitest";
import { computeTrimCuts } from "./silenceTrim";

const settings = (preBufferMs: number, postBufferMs: number) => ({
  minSilenceMs: 500,
  silenceDb: -40,
  preBufferMs,
  postBufferMs,
});
const pause = (start: number, end: number) => ({ start, end, duration: end - start });

describe("computeTrimCuts", () => {
  it.each([
    ["shrinks a pause by its buffers", [pause(3, 4)], settings(80, 120), 10, [[3.08, 3.88]]],
    ["makes no cut when the buffers leave less than 10 ms", [pause(5, 5.15)], settings(80, 120), 10, []],
    ["keeps a widened cut from starting before 0", [pause(0.2, 1)], settings(-500, 0), 10, [[0, 1]]],
    ["ends a widened cut at the media's end", [pause(9, 9.8)], settings(0, -500), 10, [[9, 10]]],
    [
      "does not limit the end while the duration is unknown",
      [pause(9, 9.8)],
      settings(0, -500),
      0,
      [[9, 10.3]],
    ],
    ["accepts exactly 10 ms despite rounding", [pause(0.2, 0.21)], settings(0, 0), 10, [[0.2, 0.21]]],
    [
      "skips a pause with numbers that are not finite",
      [pause(NaN, 2), pause(1, 2)],
      settings(0, 0),
      10,
      [[1, 2]],
    ],
  ])("%s", (_case, pauses, trimSettings, duration, expected) => {
    const cuts = computeTrimCuts(pauses, trimSettings, duration);
    expect(cuts).toHaveLength(expected.length);
    cuts.forEach((cut, i) => {
      expect(cut.start).toBeCloseTo(expected[i][0], 9);
      expect(cut.end).toBeCloseTo(expected[i][1], 9);
    });
  });
});

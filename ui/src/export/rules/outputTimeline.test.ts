import { describe, expect, it } from "vitest";
import { buildOutputTimeline, outputDuration, placeOnOutput } from "./outputTimeline";

const zone = (start: number, end: number, speed: number) => ({ id: `speed_${start}`, start, end, speed });

describe("the output timeline", () => {
  it.each([
    [
      "kept stretches laid end to end",
      [
        { start: 1, end: 3 },
        { start: 5, end: 6 },
      ],
      [],
      3,
    ],
    [
      "overlapping keep segments counted once",
      [
        { start: 0, end: 4 },
        { start: 3, end: 5 },
      ],
      [],
      5,
    ],
    ["a 2x zone halving its stretch", [{ start: 0, end: 10 }], [zone(2, 6, 2)], 8],
    ["a zone reaching past the kept part", [{ start: 0, end: 4 }], [zone(2, 20, 0.5)], 6],
    ["the first of two overlapping zones", [{ start: 0, end: 10 }], [zone(0, 4, 2), zone(0, 10, 4)], 2 + 1.5],
    ["nothing kept", [], [zone(0, 4, 2)], 0],
  ])("lasts as long as %s", (_, keep, speeds, duration) => {
    expect(outputDuration(buildOutputTimeline(keep, speeds))).toBeCloseTo(duration, 9);
  });

  it("places a source span on the output, or nowhere when it is cut", () => {
    const pieces = buildOutputTimeline(
      [
        { start: 1, end: 3 },
        { start: 5, end: 7 },
      ],
      [zone(6, 7, 2)],
    );
    expect(placeOnOutput(pieces, 5.5, 6.5)).toEqual({ segment: 1, start: 2.5, end: 3.25 });
    expect(placeOnOutput(pieces, 3.2, 4.8)).toBeNull();
    expect(placeOnOutput(pieces, 2, 2)).toEqual({ segment: 0, start: 1, end: 1 });
  });
});

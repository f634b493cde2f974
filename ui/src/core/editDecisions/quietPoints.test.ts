import { describe, expect, it } from "vitest";
import type { TimeRange } from "../documentTypes";
import { ABC } from "../../test/words";
import { getKeepSegments } from "./keepSegments";
import { quietestTime, soundEnvelope } from "./quietPoints";

const RATE = 1000;

/** One second-long recording per `seconds`, silent but for the loud stretches given. */
function recording(seconds: number, loud: Array<[number, number, number]>, floor = 0) {
  const samples = new Int16Array(seconds * RATE).fill(floor);
  for (const [start, end, level] of loud)
    samples.fill(level, Math.round(start * RATE), Math.round(end * RATE));
  return soundEnvelope(samples, RATE);
}

// Words A 0.5–1.0, B 1.2–1.6, C 2.0–2.4 as recognised; the sound says otherwise: A trails on
// to 1.08, a breath before B from 1.12, and C's first consonant starts at 1.95.
const SPEECH = recording(10, [
  [0.5, 1.08, 12000],
  [1.12, 1.2, 3000],
  [1.2, 1.6, 12000],
  [1.95, 2.4, 12000],
]);
const cut = (start: number, end: number): TimeRange => ({ start, end });

describe("cuts made from words land in the gap between the words", () => {
  it("moves each end of a deleted word's run to the quiet moment near its boundary", () => {
    const [before, after] = getKeepSegments(ABC, [cut(1.2, 1.6)], 10, SPEECH);
    expect(before.start).toBe(0);
    expect(before.end).toBeGreaterThanOrEqual(1.08); // A's tail is kept, the breath is not
    expect(before.end).toBeLessThanOrEqual(1.12);
    expect(after.start).toBeGreaterThan(1.85); // within 150 ms of C's recognised start ...
    expect(after.start).toBeLessThan(1.95); // ... and before its first consonant
    expect(after.end).toBe(10);
  });

  it("leaves cuts placed by time, the lead-in and the media's end alone", () => {
    expect(getKeepSegments(ABC, [cut(3, 4)], 10, SPEECH)).toEqual([
      { start: 0, end: 3 },
      { start: 4, end: 10 },
    ]);
  });

  it("keeps the recognised boundary in an even silence, in steady sound, and without an envelope", () => {
    const steady = new Int16Array(10 * RATE).map((_, i) => 8000 + ((i * 7919) % 400)); // a tone, no gap
    for (const envelope of [recording(10, []), soundEnvelope(steady, RATE)]) {
      expect(getKeepSegments(ABC, [cut(1.2, 1.6)], 10, envelope)).toEqual([
        { start: 0, end: 1.0 },
        { start: 2.0, end: 10 },
      ]);
    }
    expect(getKeepSegments(ABC, [cut(1.2, 1.6)], 10)).toEqual([
      { start: 0, end: 1.0 },
      { start: 2.0, end: 10 },
    ]);
  });

  it("never moves a point past the given bounds or more than 150 ms", () => {
    const quietFarAway = recording(4, [[0, 4, 9000]]);
    quietFarAway.peaks.fill(0, 150, 160); // quiet at 0.75–0.80 s only
    expect(quietestTime(quietFarAway, 1.0, 0, 2)).not.toBeLessThan(0.85);
    expect(quietestTime(quietFarAway, 0.8, 0.79, 2)).toBeGreaterThanOrEqual(0.79);
    expect(quietestTime(quietFarAway, 0.9, 0, 2)).toBeCloseTo(0.79, 3); // of the quiet points, the nearest
  });
});

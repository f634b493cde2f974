import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test/words";
import { buildPeakPyramid, peakRange } from "./peakPyramid";

/** The literal rule: scan every sample of [from, to), starting from 0. */
function naivePeaks(samples: Int16Array, from: number, to: number): [number, number] {
  let low = 0;
  let high = 0;
  for (let i = Math.max(0, from); i < Math.min(samples.length, to); i++) {
    low = Math.min(low, samples[i]);
    high = Math.max(high, samples[i]);
  }
  return [low, high];
}

function randomSamples(count: number, random: () => number): Int16Array {
  // Mostly quiet with rare loud spikes, so a block's extremes sit at one sample.
  return Int16Array.from({ length: count }, () =>
    Math.round((random() - 0.5) * (random() < 0.01 ? 65535 : 6000)),
  );
}

describe("peakRange", () => {
  it("matches a scan of every sample on random ranges", () => {
    const random = seededRandom(7);
    for (const count of [0, 5, 16, 17, 1000, 4099]) {
      const samples = randomSamples(count, random);
      const pyramid = buildPeakPyramid(samples);
      const out = new Int32Array(2);
      for (let round = 0; round < 400; round++) {
        const from = Math.floor(random() * (count + 2)) - 1;
        const to = from + Math.floor(random() * random() * (count + 2));
        peakRange(pyramid, from, to, out);
        expect(Array.from(out), `[${from}, ${to}) of ${count}`).toEqual(naivePeaks(samples, from, to));
      }
    }
  });

  it.each<[string, number, number]>([
    ["the whole rendering", 0, 1 << 16],
    ["a range ending at the last sample", 12345, 1 << 16],
    ["a range inside one base block", 33, 40],
    ["an empty range", 500, 500],
    ["a reversed range", 500, 400],
    ["a range past the end", (1 << 16) + 10, (1 << 16) + 50],
  ])("answers for %s", (_, from, to) => {
    const samples = randomSamples(1 << 16, seededRandom(3));
    const out = new Int32Array(2);
    peakRange(buildPeakPyramid(samples), from, to, out);
    expect(Array.from(out)).toEqual(naivePeaks(samples, from, to));
  });

  it("starts both extremes from 0", () => {
    const out = Int32Array.of(9, 9);
    peakRange(buildPeakPyramid(new Int16Array(64).fill(500)), 0, 64, out);
    expect(Array.from(out)).toEqual([0, 500]);
  });
});

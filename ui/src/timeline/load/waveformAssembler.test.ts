import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test/words";
import { buildPeakPyramid } from "../model/peakPyramid";
import { parseWav } from "../model/wavFile";
import { formatChunk, monoWav, pcmChunk, wavBytes } from "../testing/wavBytes";
import { createWaveformAssembler } from "./waveformAssembler";

const random = seededRandom(5);
const values = Array.from({ length: 5000 }, () => Math.round((random() - 0.5) * 60000));

/** The bytes fed in chunks of random sizes (1 to `largest` bytes). */
function assemble(bytes: Uint8Array, expectedBytes: number | null, largest = 700) {
  const assembler = createWaveformAssembler(expectedBytes);
  for (let at = 0; at < bytes.length;) {
    const size = 1 + Math.floor(random() * largest);
    assembler.push(bytes.slice(at, at + size));
    at += size;
  }
  return assembler.finish();
}

describe("createWaveformAssembler", () => {
  const mono = monoWav(values);
  const odd = wavBytes([
    { id: "LIST", body: new Uint8Array(3) },
    formatChunk(),
    pcmChunk(values.map((v) => [v])),
  ]);
  const stereo = wavBytes([formatChunk({ channels: 2 }), pcmChunk(values.map((v) => [v, -v]))]);

  it.each<[string, Uint8Array, number | null, number?]>([
    ["a mono body of announced length", mono, mono.length],
    ["a mono body of unknown length", mono, null],
    ["a mono body in one piece", mono, mono.length, Infinity],
    ["a body longer than announced", mono, 100],
    ["a body after an odd-sized chunk", odd, odd.length],
    ["a stereo body", stereo, stereo.length],
  ])("decodes %s as the whole body would be", (_, bytes, expectedBytes, largest) => {
    const { waveform, pyramid } = assemble(bytes, expectedBytes, largest);
    const whole = parseWav(bytes);
    expect(Array.from(waveform.samples)).toEqual(Array.from(whole.samples));
    expect(waveform.sampleRate).toBe(whole.sampleRate);
    const expected = buildPeakPyramid(whole.samples);
    expect(pyramid.mins.map((level) => Array.from(level))).toEqual(
      expected.mins.map((level) => Array.from(level)),
    );
    expect(pyramid.maxs.map((level) => Array.from(level))).toEqual(
      expected.maxs.map((level) => Array.from(level)),
    );
  });

  it("refuses what parseWav refuses, with its message", () => {
    const truncated = mono.slice(0, 1000);
    expect(() => assemble(truncated, mono.length)).toThrow(/WAV data chunk runs past the end of the file/);
    expect(() => assemble(new Uint8Array(43), 43)).toThrow("WAV file too small");
  });
});

describe("mutated waveform bodies", () => {
  const fuzzRandom = seededRandom(11);
  const pick = (n: number) => Math.floor(fuzzRandom() * n);
  const stereo = wavBytes([formatChunk({ channels: 2 }), pcmChunk(values.slice(0, 400).map((v) => [v, -v]))]);
  const withList = wavBytes([
    { id: "LIST", body: new Uint8Array(5) },
    formatChunk(),
    pcmChunk([[1], [2], [3]]),
  ]);

  /** A copy of one of the seeds with random bytes overwritten (often in the headers), cut short or grown. */
  function mutant(): Uint8Array {
    const seeds = [monoWav(values.slice(0, 300)), stereo, withList];
    const bytes = seeds[pick(seeds.length)].slice();
    const flips = 1 + pick(6);
    for (let i = 0; i < flips; i++) {
      const at = fuzzRandom() < 0.7 ? pick(Math.min(64, bytes.length)) : pick(bytes.length);
      bytes[at] = pick(256);
    }
    const ending = fuzzRandom();
    if (ending < 0.2) return bytes.slice(0, pick(bytes.length + 1));
    if (ending < 0.3)
      return Uint8Array.from([...bytes, ...Array.from({ length: pick(40) }, () => pick(256))]);
    return bytes;
  }

  it("either decodes to a consistent waveform or refuses with a message for the user, for 3,000 mutants", () => {
    const outcomes = { decoded: 0, refused: 0 };
    for (let round = 0; round < 3000; round++) {
      const bytes = mutant();
      let whole: ReturnType<typeof parseWav> | Error;
      try {
        whole = parseWav(bytes);
      } catch (error) {
        whole = error as Error;
      }
      if (whole instanceof Error) {
        expect(whole.name, `round ${round}: ${whole.message}`).toBe("WavFormatError");
        expect(() => assemble(bytes, bytes.length)).toThrow();
        outcomes.refused++;
        continue;
      }
      expect(Number.isFinite(whole.duration) && whole.duration >= 0, `round ${round}`).toBe(true);
      expect(whole.samples.length).toBe(Math.round(whole.duration * whole.sampleRate));
      const streamed = assemble(bytes, bytes.length);
      expect(Array.from(streamed.waveform.samples)).toEqual(Array.from(whole.samples));
      outcomes.decoded++;
    }
    // The mutants reach both ends, or the loop above proved little.
    expect(outcomes.decoded).toBeGreaterThan(100);
    expect(outcomes.refused).toBeGreaterThan(100);
  });
});

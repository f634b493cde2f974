import { describe, expect, it } from "vitest";
import { formatChunk, monoWav, pcmChunk, wavBytes, type Chunk } from "../testing/wavBytes";
import { parseWav } from "./wavFile";

const values = [0, 16384, -32768, 32767, -8192];

/** The same bytes at an odd offset inside a larger buffer. */
function unaligned(bytes: Uint8Array): Uint8Array {
  const holder = new Uint8Array(bytes.length + 1);
  holder.set(bytes, 1);
  return holder.subarray(1);
}

describe("parseWav", () => {
  it("reads 16-bit mono samples with their rate and duration", () => {
    const wave = parseWav(monoWav(values, 1000).buffer as ArrayBuffer);
    expect(Array.from(wave.samples)).toEqual(values);
    expect(wave.sampleRate).toBe(1000);
    expect(wave.duration).toBeCloseTo(0.005);
  });

  it("shows a stereo file from its first channel, the same as that channel alone", () => {
    const stereo = wavBytes([formatChunk({ channels: 2 }), pcmChunk(values.map((v) => [v, 1234]))]);
    const wave = parseWav(stereo);
    expect(Array.from(wave.samples)).toEqual(Array.from(parseWav(monoWav(values)).samples));
    expect(wave.duration).toBeCloseTo(values.length / 8000);
  });

  it("reads samples that start at an odd byte of the buffer", () => {
    const stereo = wavBytes([formatChunk({ channels: 2 }), pcmChunk(values.map((v) => [v, 7]))]);
    expect(Array.from(parseWav(unaligned(stereo)).samples)).toEqual(values);
  });

  it("skips the pad byte after an odd-sized chunk before the format", () => {
    const list: Chunk = { id: "LIST", body: new Uint8Array([1, 2, 3]) };
    const wave = parseWav(wavBytes([list, formatChunk(), pcmChunk(values.map((v) => [v]))]));
    expect(Array.from(wave.samples)).toEqual(values);
  });

  it("drops a trailing partial frame", () => {
    const data: Chunk = { id: "data", body: new Uint8Array([0, 64, 0, 64, 1]) };
    const wave = parseWav(wavBytes([formatChunk({ channels: 2 }), data]));
    expect(Array.from(wave.samples)).toEqual([16384]);
  });

  const padding: Chunk = { id: "JUNK", body: new Uint8Array(40) };
  it.each<[string, Uint8Array, string]>([
    ["a body under 44 bytes", new Uint8Array(43), "WAV file too small"],
    ["a body without the RIFF signature", new Uint8Array(64), "Not a RIFF/WAVE file"],
    [
      "a data chunk before the format chunk",
      wavBytes([pcmChunk(values.map((v) => [v])), formatChunk()]),
      "Missing WAV fmt/data chunk",
    ],
    ["a file without a data chunk", wavBytes([formatChunk(), padding]), "Missing WAV fmt/data chunk"],
    [
      "32-bit float samples",
      wavBytes([formatChunk({ format: 3, bits: 32 }), pcmChunk([[0]])]),
      "Unsupported WAV format (format=3, bits=32)",
    ],
    [
      "8-bit samples",
      wavBytes([formatChunk({ bits: 8 }), pcmChunk([[0]]), padding]),
      "Unsupported WAV format (format=1, bits=8)",
    ],
    [
      "no channels",
      wavBytes([formatChunk({ channels: 0 }), pcmChunk([[0]]), padding]),
      "Invalid channel count in WAV",
    ],
    [
      "a sample rate of 0",
      wavBytes([formatChunk({ sampleRate: 0 }), pcmChunk([[0]]), padding]),
      "Invalid sample rate in WAV",
    ],
    [
      "a data chunk declared longer than the body",
      wavBytes([formatChunk(), { ...pcmChunk([[1], [2]]), declaredSize: 400 }, padding]),
      "WAV data chunk runs past the end of the file (400 bytes declared, 52 present)",
    ],
  ])("refuses %s", (_, bytes, message) => {
    expect(() => parseWav(bytes)).toThrow(message);
  });
});

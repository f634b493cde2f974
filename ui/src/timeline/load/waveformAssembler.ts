// Decodes a waveform body while it arrives. The bytes are gathered into one buffer and,
// once the header has shown a mono 16-bit body of known size, the lowest level of the
// min/max pyramid is built from each stretch as soon as it is in. So when the last chunk
// lands only its own blocks and the small upper levels are left to do, instead of a pass
// over every sample: on a five-hour rendering that pass would come after the whole
// transfer. The result, and every refusal, is exactly parseWav's and buildPeakPyramid's.

import { baseBlockCount, buildPeakPyramid, fillBaseBlocks, pyramidFromBase } from "../model/peakPyramid";
import { parseWav, readWavLayout } from "../model/wavFile";
import type { LoadedWaveform } from "./waveformTypes";

/** Room for a body of unknown length at first; doubled as needed. */
const INITIAL_CAPACITY = 1 << 20;

/** The lowest pyramid level built as the samples arrive. */
interface EarlyBase {
  samples: Int16Array;
  mins: Int16Array;
  maxs: Int16Array;
  /** Blocks filled so far. */
  done: number;
  /** Byte offset of the samples in the buffer. */
  dataOffset: number;
}

export interface WaveformAssembler {
  push(chunk: Uint8Array): void;
  /** Bytes received so far. */
  readonly length: number;
  /** The decoded waveform; throws parseWav's errors for a body it refuses. */
  finish(): LoadedWaveform;
}

/** `expectedBytes`: the body's announced length (Content-Length), or null when unknown. */
export function createWaveformAssembler(expectedBytes: number | null): WaveformAssembler {
  const announced = expectedBytes !== null && Number.isSafeInteger(expectedBytes) && expectedBytes > 0;
  const capacity = announced ? expectedBytes : INITIAL_CAPACITY;
  // Made at the first chunk: a chunk that is the whole body becomes the buffer itself.
  let buffer: Uint8Array = new Uint8Array(0);
  let length = 0;
  let headerSeen = false;
  let early: EarlyBase | null = null;

  /**
   * Building early needs the samples where a buffer that never moves holds them: a mono
   * 16-bit body, its samples at an even offset, all inside the announced length.
   */
  const startEarlyBase = () => {
    const layout = readWavLayout(buffer.subarray(0, length));
    if (!layout) return;
    headerSeen = true;
    const { format, bits, channels, dataOffset, dataSize } = layout;
    const fits = announced && dataOffset + dataSize <= buffer.length;
    if (format !== 1 || bits !== 16 || channels !== 1 || dataOffset % 2 !== 0 || !fits) return;
    const samples = new Int16Array(buffer.buffer, dataOffset, Math.floor(dataSize / 2));
    const blocks = baseBlockCount(samples.length);
    early = { samples, mins: new Int16Array(blocks), maxs: new Int16Array(blocks), done: 0, dataOffset };
  };

  const growTo = (needed: number) => {
    let room = Math.max(buffer.length, capacity);
    while (room < needed) room *= 2;
    const grown = new Uint8Array(room);
    grown.set(buffer.subarray(0, length));
    buffer = grown;
    // Views on the old buffer would now read stale bytes.
    early = null;
  };

  return {
    push(chunk) {
      const ownsBuffer = chunk.byteOffset === 0 && chunk.byteLength === chunk.buffer.byteLength;
      if (length === 0 && ownsBuffer && chunk.length >= capacity) {
        // The whole body in one piece (as WebKit hands over a quick transfer): no copy.
        buffer = chunk;
      } else {
        if (length + chunk.length > buffer.length) growTo(length + chunk.length);
        buffer.set(chunk, length);
      }
      length += chunk.length;
      if (!headerSeen) startEarlyBase();
      if (early) {
        const arrived = Math.floor((length - early.dataOffset) / 2);
        const ready = Math.min(baseBlockCount(arrived), early.mins.length);
        fillBaseBlocks(early.samples, early.done, ready, early.mins, early.maxs);
        early.done = ready;
      }
    },
    get length() {
      return length;
    },
    finish() {
      const waveform = parseWav(buffer.subarray(0, length));
      const { samples } = waveform;
      const built =
        early !== null &&
        early.samples.buffer === samples.buffer &&
        early.samples.byteOffset === samples.byteOffset &&
        early.samples.length === samples.length &&
        early.done === early.mins.length;
      const pyramid = built ? pyramidFromBase(samples, early!.mins, early!.maxs) : buildPeakPyramid(samples);
      return { waveform, pyramid };
    },
  };
}

// Reads the processing service's waveform rendering: a RIFF/WAVE file of 16-bit integer
// PCM. Only the first channel is kept; the others are skipped, not mixed, so a stereo
// file shows its left channel.
//
// Samples stay 16-bit integers (times SAMPLE_SCALE they are the -1..+1 values drawn): a
// five-hour rendering holds 18 million of them, and keeping the received values, for a
// mono file as a view on the received bytes, spares a 72 MB float copy and a pass over
// every sample before the first drawing.

/** Multiplies a 16-bit sample into -1..+1. */
export const SAMPLE_SCALE = 1 / 32768;

export interface DecodedWaveform {
  /** One 16-bit sample per audio frame, first channel only. */
  samples: Int16Array;
  /** Frames per second, from the WAV header. */
  sampleRate: number;
  /** Seconds: frames ÷ sampleRate. */
  duration: number;
}

/** A WAV body the timeline cannot read; the message is shown to the user as it stands. */
export class WavFormatError extends Error {
  override name = "WavFormatError";
}

const RIFF_HEADER_BYTES = 12;
const CHUNK_HEADER_BYTES = 8;
const MINIMUM_BYTES = 44;
const PCM_FORMAT = 1;
const BYTES_PER_SAMPLE = 2;

function chunkId(view: DataView, offset: number): string {
  return String.fromCharCode(
    view.getUint8(offset),
    view.getUint8(offset + 1),
    view.getUint8(offset + 2),
    view.getUint8(offset + 3),
  );
}

const littleEndianPlatform = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

/** The first channel of `frames` interleaved 16-bit frames starting at byte `offset`. */
function firstChannel(bytes: Uint8Array, offset: number, frames: number, channels: number): Int16Array {
  const absolute = bytes.byteOffset + offset;
  if (littleEndianPlatform && absolute % 2 === 0) {
    const pcm = new Int16Array(bytes.buffer, absolute, frames * channels);
    if (channels === 1) return pcm;
    const samples = new Int16Array(frames);
    for (let frame = 0, index = 0; frame < frames; frame++, index += channels) samples[frame] = pcm[index];
    return samples;
  }
  const samples = new Int16Array(frames);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const stride = channels * BYTES_PER_SAMPLE;
  for (let frame = 0; frame < frames; frame++) samples[frame] = view.getInt16(offset + frame * stride, true);
  return samples;
}

/** What the header of a WAV body says, and where its samples lie. */
export interface WavLayout {
  format: number;
  channels: number;
  sampleRate: number;
  bits: number;
  /** Byte offset of the "data" chunk's body. */
  dataOffset: number;
  /** Its size as declared. */
  dataSize: number;
}

/**
 * The layout read from the start of a WAV body, or null while the bytes do not hold a
 * "fmt " chunk followed by a "data" chunk header (a body still arriving, or a bad one).
 * The walk ends at "data": a "fmt " chunk after it does not count. Nothing is checked
 * beyond that; parseWav does.
 */
export function readWavLayout(bytes: Uint8Array): WavLayout | null {
  if (bytes.byteLength < RIFF_HEADER_BYTES) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (chunkId(view, 0) !== "RIFF" || chunkId(view, 8) !== "WAVE") return null;
  let formatOffset = -1;
  let offset = RIFF_HEADER_BYTES;
  while (offset + CHUNK_HEADER_BYTES <= bytes.byteLength) {
    const id = chunkId(view, offset);
    const size = view.getUint32(offset + 4, true);
    const body = offset + CHUNK_HEADER_BYTES;
    if (id === "data") {
      // The format fields read below end 16 bytes into the format body.
      if (formatOffset < 0 || formatOffset + 16 > bytes.byteLength) return null;
      return {
        format: view.getUint16(formatOffset, true),
        channels: view.getUint16(formatOffset + 2, true),
        sampleRate: view.getUint32(formatOffset + 4, true),
        bits: view.getUint16(formatOffset + 14, true),
        dataOffset: body,
        dataSize: size,
      };
    }
    if (id === "fmt ") formatOffset = body;
    offset = body + size + (size % 2);
  }
  return null;
}

/** Decodes a WAV body; throws `WavFormatError` with a message for the user when it cannot. */
export function parseWav(input: ArrayBuffer | Uint8Array): DecodedWaveform {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  if (bytes.byteLength < MINIMUM_BYTES) throw new WavFormatError("WAV file too small");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (chunkId(view, 0) !== "RIFF" || chunkId(view, 8) !== "WAVE") {
    throw new WavFormatError("Not a RIFF/WAVE file");
  }
  const layout = readWavLayout(bytes);
  if (!layout) throw new WavFormatError("Missing WAV fmt/data chunk");
  const { format, channels, sampleRate, bits, dataOffset, dataSize } = layout;
  if (format !== PCM_FORMAT || bits !== 16) {
    throw new WavFormatError(`Unsupported WAV format (format=${format}, bits=${bits})`);
  }
  if (channels < 1) throw new WavFormatError("Invalid channel count in WAV");
  // A rate of 0 would make the duration infinite and every time on the timeline NaN.
  if (sampleRate < 1) throw new WavFormatError("Invalid sample rate in WAV");
  const available = bytes.byteLength - dataOffset;
  if (dataSize > available) {
    throw new WavFormatError(
      `WAV data chunk runs past the end of the file (${dataSize} bytes declared, ${available} present)`,
    );
  }

  const frames = Math.floor(dataSize / (channels * BYTES_PER_SAMPLE));
  const samples = firstChannel(bytes, dataOffset, frames, channels);
  return { samples, sampleRate, duration: frames / sampleRate };
}

// Builds small WAV bodies for tests, chunk by chunk, so malformed files are easy to make.

export interface Chunk {
  id: string;
  body: Uint8Array;
  /** The size written in the chunk header; the body's length by default. */
  declaredSize?: number;
}

export interface FormatFields {
  format?: number;
  channels?: number;
  sampleRate?: number;
  bits?: number;
}

export function formatChunk({
  format = 1,
  channels = 1,
  sampleRate = 8000,
  bits = 16,
}: FormatFields = {}): Chunk {
  const body = new Uint8Array(16);
  const view = new DataView(body.buffer);
  const blockAlign = (channels * bits) / 8;
  view.setUint16(0, format, true);
  view.setUint16(2, channels, true);
  view.setUint32(4, sampleRate, true);
  view.setUint32(8, sampleRate * blockAlign, true);
  view.setUint16(12, blockAlign, true);
  view.setUint16(14, bits, true);
  return { id: "fmt ", body };
}

/** A data chunk of 16-bit frames; each frame lists one value per channel. */
export function pcmChunk(frames: number[][]): Chunk {
  const channels = frames[0]?.length ?? 1;
  const body = new Uint8Array(frames.length * channels * 2);
  const view = new DataView(body.buffer);
  frames.forEach((frame, i) =>
    frame.forEach((value, c) => view.setInt16((i * channels + c) * 2, value, true)),
  );
  return { id: "data", body };
}

/** RIFF/WAVE around the chunks; odd-sized chunks get their pad byte. */
export function wavBytes(chunks: Chunk[]): Uint8Array {
  const parts = chunks.map((chunk) => {
    const padded = chunk.body.length + (chunk.body.length % 2);
    const bytes = new Uint8Array(8 + padded);
    const view = new DataView(bytes.buffer);
    for (let i = 0; i < 4; i++) bytes[i] = chunk.id.charCodeAt(i);
    view.setUint32(4, chunk.declaredSize ?? chunk.body.length, true);
    bytes.set(chunk.body, 8);
    return bytes;
  });
  const length = 12 + parts.reduce((sum, part) => sum + part.length, 0);
  const out = new Uint8Array(length);
  const view = new DataView(out.buffer);
  out.set(
    [..."RIFF"].map((c) => c.charCodeAt(0)),
    0,
  );
  view.setUint32(4, length - 8, true);
  out.set(
    [..."WAVE"].map((c) => c.charCodeAt(0)),
    8,
  );
  let offset = 12;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

/** A mono 16-bit WAV of the given sample values at the rate. */
export function monoWav(values: number[], sampleRate = 8000): Uint8Array {
  return wavBytes([formatChunk({ sampleRate }), pcmChunk(values.map((value) => [value]))]);
}

// The types the waveform's loading parts share: what a load gives the timeline, and the
// decoder a load feeds. Kept apart so the loader, the decoder and the assembler each
// import them without importing one another in a circle.

import type { PeakPyramid } from "../model/peakPyramid";
import type { DecodedWaveform } from "../model/wavFile";

export interface LoadedWaveform {
  waveform: DecodedWaveform;
  pyramid: PeakPyramid;
}

/** One body being decoded, fed chunk by chunk. */
export interface DecodeJob {
  push(chunk: Uint8Array): void;
  /** Resolves the decoded waveform; rejects with the reason the body was refused. */
  finish(): Promise<LoadedWaveform>;
  /** Drops the job (a superseded load). */
  abort(): void;
}

export interface WaveformDecoder {
  /** `expectedBytes`: the body's announced length, or null. */
  start(expectedBytes: number | null): DecodeJob;
}

// The decoding work itself, the same in the worker and on the page: WAV body to samples
// and their min/max pyramid.

import { buildPeakPyramid } from "../model/peakPyramid";
import { parseWav } from "../model/wavFile";
import type { LoadedWaveform } from "./waveformLoader";

export function decodeWaveform(bytes: ArrayBuffer): LoadedWaveform {
  const waveform = parseWav(bytes);
  return { waveform, pyramid: buildPeakPyramid(waveform.samples) };
}

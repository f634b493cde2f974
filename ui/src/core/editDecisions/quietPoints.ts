// Where a cut made from words is least heard: the quietest moment near each word boundary.
// Word times from a recogniser are off by tens of milliseconds, so a cut right on them may
// clip the first consonant of the word after it or leave a breath before it; the quietest
// point within 150 ms of the boundary is the gap between the words.

/** The recording's loudness at a fine grain: the peak of every 5 ms bin. */
export interface SoundEnvelope {
  readonly binSeconds: number;
  readonly peaks: Float32Array;
}

export const SNAP_SECONDS = 0.15;
const BIN_SECONDS = 0.005;
/** Bins averaged around a candidate point: a gap must be quiet for 20 ms, not one bin. */
const SPAN_BINS = 4;
/** A point moves only to a gap at least 6 dB quieter than the boundary: in steady sound it stays. */
const QUIETER_BY = 0.5;

/**
 * The envelope of 16-bit samples at `sampleRate`. Its peaks are worked out at their first
 * read: a five-hour recording has 18 million samples, and most documents are opened, played
 * and saved without a cut from words that would read them.
 */
export function soundEnvelope(samples: Int16Array, sampleRate: number): SoundEnvelope {
  const binSize = Math.max(1, Math.round(sampleRate * BIN_SECONDS));
  let peaks: Float32Array | null = null;
  return {
    binSeconds: binSize / sampleRate,
    get peaks() {
      peaks ??= binPeaks(samples, binSize);
      return peaks;
    },
  };
}

function binPeaks(samples: Int16Array, binSize: number): Float32Array {
  const peaks = new Float32Array(Math.ceil(samples.length / binSize));
  for (let bin = 0; bin < peaks.length; bin++) {
    let peak = 0;
    const end = Math.min(samples.length, (bin + 1) * binSize);
    for (let i = bin * binSize; i < end; i++) {
      const value = Math.abs(samples[i]);
      if (value > peak) peak = value;
    }
    peaks[bin] = peak;
  }
  return peaks;
}

/**
 * The quietest time in [low, high] (clamped to within SNAP_SECONDS of `target`), judged by
 * the mean peak over the 20 ms around each bin edge; of equally quiet points, the one nearest
 * the target. The target itself stays unless that point is at least 6 dB quieter than it, so
 * a cut in an even silence or in steady sound stays where the words put it.
 */
export function quietestTime(envelope: SoundEnvelope, target: number, low: number, high: number): number {
  const { binSeconds, peaks } = envelope;
  const from = Math.ceil(Math.max(low, target - SNAP_SECONDS) / binSeconds);
  const to = Math.floor(Math.min(high, target + SNAP_SECONDS) / binSeconds);
  if (to < from || peaks.length === 0) return target;
  let best = target;
  let bestLoudness = Infinity;
  let bestDistance = Infinity;
  for (let edge = from; edge <= to; edge++) {
    const loudness = loudnessAt(peaks, edge);
    const time = edge * binSeconds;
    const distance = Math.abs(time - target);
    if (loudness < bestLoudness || (loudness === bestLoudness && distance < bestDistance)) {
      best = time;
      bestLoudness = loudness;
      bestDistance = distance;
    }
  }
  const atTarget = loudnessAt(peaks, Math.round(target / binSeconds));
  return bestLoudness < atTarget * QUIETER_BY ? best : target;
}

/** The mean peak of the bins around a bin edge (Infinity beyond the recording). */
function loudnessAt(peaks: Float32Array, edge: number): number {
  const first = Math.max(0, edge - SPAN_BINS / 2);
  const last = Math.min(peaks.length, edge + SPAN_BINS / 2);
  if (last <= first) return Infinity;
  let sum = 0;
  for (let i = first; i < last; i++) sum += peaks[i];
  return sum / (last - first);
}

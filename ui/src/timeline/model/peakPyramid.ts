// Minimum and maximum of any run of waveform samples in logarithmic time, so a redraw
// costs the canvas width and not the samples in view: a five-hour rendering holds 18
// million samples, and at zoom 1 each pixel column covers thousands of them.
//
// Level k holds, for each block of 2^(BASE_SHIFT + k) samples, the block's minimum and
// maximum. A range query reads the raw samples up to the first and from the last whole
// base block (fewer than 2^BASE_SHIFT each side) and climbs the levels like a bottom-up
// segment tree, taking at most two blocks per level. The answer is exact: the same as a
// scan of every sample in the range.
//
// Memory: the levels together hold about N / 2^BASE_SHIFT minimum/maximum pairs, an
// eighth of the samples' size at the chosen base. Values are the samples' own 16-bit
// integers.

/** Base blocks of 16 samples: 16 raw reads per edge at most, levels 1/8 the samples' size. */
const BASE_SHIFT = 4;

export interface PeakPyramid {
  samples: Int16Array;
  /** mins[k][i]: the smallest sample of block i at level k (blocks of 2^(BASE_SHIFT + k)). */
  mins: Int16Array[];
  maxs: Int16Array[];
}

/** Samples per block of the lowest level. */
export const BASE_BLOCK = 1 << BASE_SHIFT;

/** Blocks of the lowest level for a rendering of `sampleCount` samples (a partial last block is left out). */
export function baseBlockCount(sampleCount: number): number {
  return Math.floor(sampleCount / BASE_BLOCK);
}

/**
 * Fills blocks [first, last) of the lowest level from the samples: one pass over them.
 * Lets the level be built piece by piece while a body arrives.
 */
export function fillBaseBlocks(
  samples: Int16Array,
  first: number,
  last: number,
  mins: Int16Array,
  maxs: Int16Array,
): void {
  // Math.min and Math.max rather than comparisons: on noisy sound the branches would be
  // mispredicted half the time, which made this pass (one over every sample of a load)
  // three times slower in WebKit.
  for (let block = first, at = first * BASE_BLOCK; block < last; block++) {
    let low = samples[at];
    let high = low;
    for (const end = at + BASE_BLOCK; at < end; at++) {
      const value = samples[at];
      low = Math.min(low, value);
      high = Math.max(high, value);
    }
    mins[block] = low;
    maxs[block] = high;
  }
}

/** The pyramid over the samples, given its whole lowest level. */
export function pyramidFromBase(
  samples: Int16Array,
  baseMins: Int16Array,
  baseMaxs: Int16Array,
): PeakPyramid {
  if (baseMins.length === 0) return { samples, mins: [], maxs: [] };
  const mins = [baseMins];
  const maxs = [baseMaxs];
  let levelMin = baseMins;
  let levelMax = baseMaxs;
  // Only whole blocks are kept: a block missing its partner would describe fewer
  // samples than its level promises, and the query never needs it.
  while (levelMin.length >= 2) {
    const size = levelMin.length >> 1;
    const nextMin = new Int16Array(size);
    const nextMax = new Int16Array(size);
    for (let i = 0; i < size; i++) {
      const a = 2 * i;
      nextMin[i] = Math.min(levelMin[a], levelMin[a + 1]);
      nextMax[i] = Math.max(levelMax[a], levelMax[a + 1]);
    }
    mins.push(nextMin);
    maxs.push(nextMax);
    levelMin = nextMin;
    levelMax = nextMax;
  }
  return { samples, mins, maxs };
}

/** Builds the levels in one pass over the samples plus one over each level. */
export function buildPeakPyramid(samples: Int16Array): PeakPyramid {
  const blocks = baseBlockCount(samples.length);
  const mins = new Int16Array(blocks);
  const maxs = new Int16Array(blocks);
  fillBaseBlocks(samples, 0, blocks, mins, maxs);
  return pyramidFromBase(samples, mins, maxs);
}

/**
 * Writes into `out` the minimum (out[0]) and maximum (out[1]) of samples [from, to),
 * both starting from 0 as the waveform is drawn about its centre line: an empty range
 * gives 0 and 0. Cost: O(2^BASE_SHIFT + log n).
 */
export function peakRange(pyramid: PeakPyramid, from: number, to: number, out: Int32Array): void {
  const { samples, mins, maxs } = pyramid;
  let low = 0;
  let high = 0;
  const start = Math.max(0, from);
  const end = Math.min(samples.length, to);
  let left = (start + (1 << BASE_SHIFT) - 1) >> BASE_SHIFT;
  let right = end >> BASE_SHIFT;
  // Without whole blocks inside the range every sample is read; otherwise only the edges.
  // (The loops are written out: a helper closing over low and high would make every
  // access to them slow in the engines' optimising tiers.)
  const blocks = mins.length > 0 && left < right;
  const headEnd = blocks ? left << BASE_SHIFT : end;
  for (let i = start; i < headEnd; i++) {
    const value = samples[i];
    low = Math.min(low, value);
    high = Math.max(high, value);
  }
  if (blocks) {
    for (let i = right << BASE_SHIFT; i < end; i++) {
      const value = samples[i];
      low = Math.min(low, value);
      high = Math.max(high, value);
    }
    for (let level = 0; left < right; level++) {
      const levelMin = mins[level];
      const levelMax = maxs[level];
      if (left & 1) {
        low = Math.min(low, levelMin[left]);
        high = Math.max(high, levelMax[left]);
        left++;
      }
      if (right & 1) {
        right--;
        low = Math.min(low, levelMin[right]);
        high = Math.max(high, levelMax[right]);
      }
      left >>= 1;
      right >>= 1;
    }
  }
  out[0] = low;
  out[1] = high;
}

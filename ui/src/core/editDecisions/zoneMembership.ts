// Which zone of each kind each word belongs to. For each kind, a word's zone is the
// first zone in list order that covers it (the covered-word rule).

import type { TimeRange, Word, ZoneKind } from "../documentTypes";
import { lastIndexAtOrBelow } from "./coveredWords";

/** Per kind, the list index of each word's zone, or -1 when the word is in no zone of that kind. */
export type WordZoneMembership = Record<ZoneKind, Int32Array>;

export interface ZoneLists {
  cut: readonly TimeRange[];
  mute: readonly TimeRange[];
  gain: readonly TimeRange[];
  speed: readonly TimeRange[];
}

const NONE = -1;
const NO_INDEX = 0x7fffffff;
const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

/**
 * Times copied into typed arrays once, so the sweeps read plain numbers: zone records of
 * four kinds (and cuts with or without a trim group) would otherwise make every
 * property read in the hot loops polymorphic.
 */
interface Bounds {
  starts: Float64Array;
  ends: Float64Array;
}

function boundsOf(ranges: readonly TimeRange[]): Bounds {
  const starts = new Float64Array(ranges.length);
  const ends = new Float64Array(ranges.length);
  for (let i = 0; i < ranges.length; i++) {
    starts[i] = ranges[i].start;
    ends[i] = ranges[i].end;
  }
  return { starts, ends };
}

/** List indices of the zones that can cover anything (end not before start), by ascending start. */
function usableByStart(zones: Bounds): Int32Array {
  const usable: number[] = [];
  for (let i = 0; i < zones.starts.length; i++) if (zones.ends[i] >= zones.starts[i]) usable.push(i);
  return Int32Array.from(usable.sort((a, b) => zones.starts[a] - zones.starts[b]));
}

/** A binary min-heap of list indices. */
class IndexHeap {
  private readonly items: Int32Array;
  size = 0;

  constructor(capacity: number) {
    this.items = new Int32Array(capacity);
  }

  top(): number {
    return this.items[0];
  }

  push(value: number): void {
    const items = this.items;
    let i = this.size++;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (items[parent] <= value) break;
      items[i] = items[parent];
      i = parent;
    }
    items[i] = value;
  }

  pop(): void {
    const items = this.items;
    const last = items[--this.size];
    let i = 0;
    for (;;) {
      let child = 2 * i + 1;
      if (child >= this.size) break;
      if (child + 1 < this.size && items[child + 1] < items[child]) child++;
      if (items[child] >= last) break;
      items[i] = items[child];
      i = child;
    }
    items[i] = last;
  }
}

/**
 * Words whose starts and ends both run forward (a normal transcript): a zone that ends
 * before one word's end covers no later word, so it leaves the heap for good and the
 * heap's lowest index is the answer. O(n + m log m).
 */
function sweepOrderedWords(words: Bounds, zones: Bounds, out: Int32Array): void {
  const byStart = usableByStart(zones);
  const heap = new IndexHeap(byStart.length);
  let next = 0;
  for (let i = 0; i < out.length; i++) {
    const wordStart = words.starts[i];
    const wordEnd = words.ends[i];
    while (next < byStart.length && zones.starts[byStart[next]] <= wordStart) heap.push(byStart[next++]);
    while (heap.size > 0 && zones.ends[heap.top()] < wordEnd) heap.pop();
    out[i] = heap.size > 0 ? heap.top() : NONE;
  }
}

/**
 * Words in any order: they are visited by ascending start while zones are added by
 * theirs, and a Fenwick tree over the zones ranked by descending end keeps prefix minima
 * of list indices, since the zones reaching a word's end form a prefix of that ranking.
 * O((n + m) log m) after sorting the words.
 */
function sweepUnorderedWords(words: Bounds, zones: Bounds, out: Int32Array): void {
  const byStart = usableByStart(zones);
  const byEnd = Array.from(byStart).sort((a, b) => zones.ends[b] - zones.ends[a]);
  // Negated ends ascend, so "end ≥ t" becomes "−end ≤ −t" for the binary search.
  const negatedEnds = Float64Array.from(byEnd, (i) => -zones.ends[i]);
  const rankOf = new Int32Array(zones.starts.length);
  byEnd.forEach((zoneIndex, rank) => (rankOf[zoneIndex] = rank + 1));
  const tree = new Int32Array(byEnd.length + 1).fill(NO_INDEX);
  const order = Array.from(out.keys()).sort((a, b) => words.starts[a] - words.starts[b]);
  let next = 0;
  for (const index of order) {
    for (; next < byStart.length && zones.starts[byStart[next]] <= words.starts[index]; next++) {
      const zoneIndex = byStart[next];
      for (let p = rankOf[zoneIndex]; p < tree.length; p += p & -p) {
        if (zoneIndex < tree[p]) tree[p] = zoneIndex;
      }
    }
    let best = NO_INDEX;
    for (let p = lastIndexAtOrBelow(negatedEnds, -words.ends[index]) + 1; p > 0; p -= p & -p) {
      if (tree[p] < best) best = tree[p];
    }
    out[index] = best === NO_INDEX ? NONE : best;
  }
}

function ascends(values: Float64Array): boolean {
  for (let i = 1; i < values.length; i++) if (!(values[i - 1] <= values[i])) return false;
  return true;
}

/** Each word's zone of each kind, for the whole word list: one sweep over the words per kind. */
export function wordZoneMembership(words: readonly Word[], zones: ZoneLists): WordZoneMembership {
  // The words' times are read only when there is a zone to sweep them against: a fresh
  // transcript has none.
  let wordBounds: Bounds | null = null;
  let sweep = sweepOrderedWords;
  const result = {} as WordZoneMembership;
  for (const kind of ZONE_KINDS) {
    const out = new Int32Array(words.length).fill(NONE);
    if (zones[kind].length > 0) {
      if (wordBounds === null) {
        wordBounds = boundsOf(words);
        if (!ascends(wordBounds.starts) || !ascends(wordBounds.ends)) sweep = sweepUnorderedWords;
      }
      sweep(wordBounds, boundsOf(zones[kind]), out);
    }
    result[kind] = out;
  }
  return result;
}

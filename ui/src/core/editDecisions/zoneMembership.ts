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
const ZONE_KINDS: readonly ZoneKind[] = ["cut", "mute", "gain", "speed"];

/**
 * Answers "the lowest list index among the zones added so far whose end reaches at
 * least a given time". Zones are added in order of their start while the words are
 * swept in order of theirs, so every zone added starts at or before the current word.
 * A Fenwick tree over the zones ranked by descending end keeps prefix minima of list
 * indices; the zones reaching a word's end form a prefix of that ranking.
 */
class FirstCoveringZone {
  private readonly byStart: number[];
  private readonly negatedEnds: Float64Array;
  private readonly rankOf: Int32Array;
  private readonly tree: Int32Array;
  private added = 0;

  constructor(private readonly zones: readonly TimeRange[]) {
    const usable: number[] = [];
    zones.forEach((zone, i) => {
      if (zone.end >= zone.start) usable.push(i);
    });
    this.byStart = [...usable].sort((a, b) => zones[a].start - zones[b].start);
    const byEnd = [...usable].sort((a, b) => zones[b].end - zones[a].end);
    this.negatedEnds = Float64Array.from(byEnd, (i) => -zones[i].end);
    this.rankOf = new Int32Array(zones.length);
    byEnd.forEach((zoneIndex, rank) => (this.rankOf[zoneIndex] = rank + 1));
    this.tree = new Int32Array(byEnd.length + 1).fill(0x7fffffff);
  }

  /** Adds every zone that starts at or before the given time. */
  addZonesStartingBy(time: number): void {
    while (this.added < this.byStart.length && this.zones[this.byStart[this.added]].start <= time) {
      const zoneIndex = this.byStart[this.added++];
      for (let p = this.rankOf[zoneIndex]; p < this.tree.length; p += p & -p) {
        if (zoneIndex < this.tree[p]) this.tree[p] = zoneIndex;
      }
    }
  }

  /** Lowest list index among added zones that end at or after the given time. */
  firstReaching(time: number): number {
    // The ends are stored negated so that an ascending search finds "end ≥ time".
    let best = 0x7fffffff;
    for (let p = lastIndexAtOrBelow(this.negatedEnds, -time) + 1; p > 0; p -= p & -p) {
      if (this.tree[p] < best) best = this.tree[p];
    }
    return best === 0x7fffffff ? NONE : best;
  }
}

function orderByStart(words: readonly Word[]): ArrayLike<number> {
  let sorted = true;
  for (let i = 1; i < words.length && sorted; i++) sorted = words[i - 1].start <= words[i].start;
  const order = Int32Array.from({ length: words.length }, (_, i) => i);
  return sorted ? order : order.sort((a, b) => words[a].start - words[b].start);
}

/** Each word's zone of each kind, for the whole word list in one sweep. O((n + m) log m). */
export function wordZoneMembership(words: readonly Word[], zones: ZoneLists): WordZoneMembership {
  const finders = ZONE_KINDS.map((kind) => new FirstCoveringZone(zones[kind]));
  const result = Object.fromEntries(
    ZONE_KINDS.map((kind) => [kind, new Int32Array(words.length).fill(NONE)]),
  ) as WordZoneMembership;
  const order = orderByStart(words);
  for (let k = 0; k < order.length; k++) {
    const index = order[k];
    const word = words[index];
    for (let z = 0; z < ZONE_KINDS.length; z++) {
      finders[z].addZonesStartingBy(word.start);
      result[ZONE_KINDS[z]][index] = finders[z].firstReaching(word.end);
    }
  }
  return result;
}

import { describe, expect, it } from "vitest";
import type { TimeRange, Word } from "../documentTypes";
import { isWordCovered } from "./coveredWords";
import { ABC, makeWords, seededRandom } from "../../test/words";
import { wordZoneMembership, type ZoneLists } from "./zoneMembership";

const zones = (lists: Partial<ZoneLists>): ZoneLists => ({
  cut: [],
  mute: [],
  gain: [],
  speed: [],
  ...lists,
});
const range = (start: number, end: number): TimeRange => ({ start, end });

describe("wordZoneMembership", () => {
  it("gives each word the first zone in list order that wholly contains it, per kind", () => {
    const membership = wordZoneMembership(
      ABC,
      zones({
        cut: [range(1.1, 1.7), range(0, 3)],
        mute: [range(0.5, 1.0)],
        gain: [range(0.9, 2.4)],
        speed: [range(2.0, 2.3)],
      }),
    );
    expect(Array.from(membership.cut)).toEqual([1, 0, 1]);
    expect(Array.from(membership.mute)).toEqual([0, -1, -1]);
    expect(Array.from(membership.gain)).toEqual([-1, 0, 0]);
    expect(Array.from(membership.speed)).toEqual([-1, -1, -1]);
  });

  it.each([
    ["words in time order", true],
    ["words out of order", false],
  ])("agrees with checking every zone on random documents: %s", (_case, ordered) => {
    const random = seededRandom(ordered ? 11 : 13);
    for (let round = 0; round < 100; round++) {
      let t = 0;
      const words: Word[] = Array.from({ length: Math.floor(random() * 30) }, (_, i) => {
        const start = ordered ? (t += random() * 1.2) : random() * 20;
        const end = start + random();
        if (ordered) t = end;
        return makeWords([`w${i}`, start, end])[0];
      });
      const list = () =>
        Array.from({ length: Math.floor(random() * 8) }, () => {
          const start = random() * 20;
          return range(start, start + random() * 6 - 0.5);
        });
      const lists = zones({ cut: list(), mute: list(), gain: list(), speed: list() });
      const membership = wordZoneMembership(words, lists);
      for (const kind of ["cut", "mute", "gain", "speed"] as const) {
        const expected = words.map((word) =>
          lists[kind].findIndex((zone) => zone.end >= zone.start && isWordCovered(word, zone)),
        );
        expect(Array.from(membership[kind])).toEqual(expected);
      }
    }
  });
});

import { describe, expect, it } from "vitest";
import type { KeepSegment, TimeRange, Word } from "../documentTypes";
import { isWordCovered } from "./coveredWords";
import { droppedStretches, getKeepSegments, keptTimeFrom } from "./keepSegments";
import { ABC, makeWords, seededRandom } from "../../test/words";

const cut = (start: number, end: number): TimeRange => ({ start, end });
const segments = (...pairs: Array<[number, number]>): KeepSegment[] =>
  pairs.map(([start, end]) => ({ start, end }));

describe("getKeepSegments", () => {
  // Words A 0.5–1.0, B 1.2–1.6, C 2.0–2.4.
  it.each<[string, Word[], TimeRange[], number, Array<[number, number]>]>([
    ["keeps the lead-in before the first word and the tail after the last", ABC, [], 10, [[0, 10]]],
    [
      "drops a word wholly inside a cut, with the pauses around it",
      ABC,
      [cut(1.1, 1.7)],
      10,
      [
        [0, 1.0],
        [2.0, 10],
      ],
    ],
    [
      "counts a cut on a word's exact bounds as covering it",
      ABC,
      [cut(1.2, 1.6)],
      10,
      [
        [0, 1.0],
        [2.0, 10],
      ],
    ],
    [
      "drops a deleted first word with the pause after it, not the lead-in",
      ABC,
      [cut(0.5, 1.0)],
      10,
      [
        [0, 0.5],
        [1.2, 10],
      ],
    ],
    [
      "drops a deleted last word with the pause before it, not the tail",
      ABC,
      [cut(2.0, 2.4)],
      10,
      [
        [0, 1.6],
        [2.4, 10],
      ],
    ],
    [
      "keeps only the lead-in and the tail when every word is cut",
      ABC,
      [cut(0.5, 1.0), cut(1.2, 1.6), cut(2.0, 2.4)],
      10,
      [
        [0, 0.5],
        [2.4, 10],
      ],
    ],
    ["drops the lead-in under a cut from 0", ABC, [cut(0, 0.5)], 10, [[0.5, 10]]],
    ["drops the lead-in with a first word that a cut from 0 covers", ABC, [cut(0, 1.1)], 10, [[1.2, 10]]],
    ["drops the tail under a cut to the end", ABC, [cut(2.4, 10)], 10, [[0, 2.4]]],
    ["drops the tail with a last word that a cut to the end covers", ABC, [cut(1.9, 10)], 10, [[0, 1.6]]],
    [
      "leaves no empty lead-in when a deleted first word starts at 0",
      makeWords(["X", 0, 0.4], ["Y", 1, 2]),
      [cut(0, 0.4)],
      5,
      [[1, 5]],
    ],
    ["ends at the last word while the duration is not known", ABC, [], 0, [[0, 2.4]]],
    ["ends at the last word when the duration is shorter", ABC, [], 2, [[0, 2.4]]],
    ["keeps the whole media when there are no words", [], [], 42, [[0, 42]]],
    [
      "splits the whole media around a cut when there are no words",
      [],
      [cut(10, 12)],
      42,
      [
        [0, 10],
        [12, 42],
      ],
    ],
    ["keeps nothing when there are no words and a cut covers the media", [], [cut(0, 42)], 42, []],
    [
      "splits around a cut inside a silence",
      ABC,
      [cut(1.7, 1.9)],
      10,
      [
        [0, 1.7],
        [1.9, 10],
      ],
    ],
    [
      "splits around a cut that covers no whole word",
      ABC,
      [cut(0.8, 1.4)],
      10,
      [
        [0, 0.8],
        [1.4, 10],
      ],
    ],
    ["ignores a cut whose end lies before its start", ABC, [cut(2.2, 0.6)], 10, [[0, 10]]],
    [
      "takes out overlapping cuts as their union",
      [],
      [cut(2, 5), cut(4, 7), cut(7, 8)],
      10,
      [
        [0, 2],
        [8, 10],
      ],
    ],
  ])("%s", (_case, words, cuts, duration, expected) => {
    expect(getKeepSegments(words, cuts, duration)).toEqual(segments(...expected));
  });
});

describe("what playback and the adjusted timeline skip", () => {
  const kept = segments([0, 1], [2, 3], [5, 8]);
  it.each([
    ["plays on inside a keep segment", 0.5, 0.5],
    ["plays on from a segment's start", 2, 2],
    ["moves on to the next segment from a segment's end", 1, 2],
    ["moves on to the next segment from a dropped stretch", 3.5, 5],
    ["goes to the media's end after the last segment", 8.2, 10],
    ["stays at or past the media's end", 10, 10],
  ])("%s", (_case, time, expected) => {
    expect(keptTimeFrom(time, kept, 10)).toBe(expected);
  });

  it.each<[string, KeepSegment[], number, Array<[number, number]>]>([
    [
      "drops what lies between, before and after the keep segments",
      segments([1, 2], [3, 4]),
      5,
      [
        [0, 1],
        [2, 3],
        [4, 5],
      ],
    ],
    ["drops nothing when the media is kept whole", segments([0, 5]), 5, []],
    ["drops all of it when nothing is kept", [], 5, [[0, 5]]],
    ["stops at the total when a segment runs past it", segments([1, 7]), 5, [[0, 1]]],
  ])("%s", (_case, kept, total, expected) => {
    expect(droppedStretches(kept, total)).toEqual(segments(...expected));
  });
});

/**
 * The rules followed literally: O(words × cuts), used to check the sweep on random
 * documents. The lead-in and the tail are walked as kept items on both sides of the words.
 */
function literalKeepSegments(words: Word[], cuts: TimeRange[], duration: number): KeepSegment[] {
  const mediaEnd = Math.max(duration, words.length > 0 ? words[words.length - 1].end : 0);
  const items =
    words.length === 0
      ? [{ start: 0, end: mediaEnd, deleted: false }]
      : [
          { start: 0, end: words[0].start, deleted: false },
          ...words.map((word) => ({
            start: word.start,
            end: word.end,
            deleted: cuts.some((c) => c.end >= c.start && isWordCovered(word, c)),
          })),
          { start: words[words.length - 1].end, end: mediaEnd, deleted: false },
        ];
  let kept: KeepSegment[] = [];
  let runStart: number | null = null;
  items.forEach((item, i) => {
    if (!item.deleted && runStart === null) runStart = item.start;
    if (item.deleted && runStart !== null) {
      kept.push({ start: runStart, end: items[i - 1].end });
      runStart = null;
    }
  });
  if (runStart !== null) kept.push({ start: runStart, end: mediaEnd });
  kept = kept.filter((s) => s.end > s.start);
  for (const c of cuts.filter((c) => c.end >= c.start)) {
    kept = kept.flatMap((s) => {
      if (c.end <= s.start || c.start >= s.end) return [s];
      return [
        { start: s.start, end: c.start },
        { start: c.end, end: s.end },
      ].filter((part) => part.end - part.start > 0);
    });
  }
  return kept;
}

describe("getKeepSegments on random documents", () => {
  it("agrees with the rules followed cut by cut, and playback lands only on kept time", () => {
    const random = seededRandom(7);
    for (let round = 0; round < 200; round++) {
      const words: Word[] = [];
      let t = random() * 2;
      const count = Math.floor(random() * 40);
      for (let i = 0; i < count; i++) {
        const start = t + random() * 0.5;
        t = start + 0.05 + random() * 0.6;
        words.push(...makeWords([`w${i}`, start, t]));
      }
      const duration = t + 1;
      const cuts = Array.from({ length: Math.floor(random() * 12) }, () => {
        const start = random() * duration;
        return cut(start, start + random() * 3);
      });
      const kept = getKeepSegments(words, cuts, duration);
      expect(kept).toEqual(literalKeepSegments(words, cuts, duration));
      const dropped = droppedStretches(kept, duration);
      for (let probe = 0; probe < 20; probe++) {
        const landed = keptTimeFrom(random() * duration, kept, duration);
        const inKept = kept.some((s) => s.start <= landed && landed < s.end);
        expect(inKept || landed === duration).toBe(true);
        expect(dropped.some((d) => d.start < landed && landed < d.end)).toBe(false);
      }
    }
  });
});

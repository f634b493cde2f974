import { describe, expect, it } from "vitest";
import type { KeepSegment, TimeRange, Word } from "../documentTypes";
import { isWordCovered } from "./coveredWords";
import { getKeepSegments } from "./keepSegments";
import { ABC, makeWords, seededRandom } from "../../test/words";

const cut = (start: number, end: number): TimeRange => ({ start, end });

describe("getKeepSegments", () => {
  it.each<[string, Word[], TimeRange[], number, Array<[number, number]>]>([
    ["keeps from the first word's start to the last word's end", ABC, [], 10, [[0.5, 2.4]]],
    [
      "drops a word wholly inside a cut, with the silence around it",
      ABC,
      [cut(1.1, 1.7)],
      10,
      [
        [0.5, 1.0],
        [2.0, 2.4],
      ],
    ],
    [
      "counts a cut on a word's exact bounds as covering it",
      ABC,
      [cut(1.2, 1.6)],
      10,
      [
        [0.5, 1.0],
        [2.0, 2.4],
      ],
    ],
    ["keeps nothing when every word is cut", ABC, [cut(0.5, 1.0), cut(1.2, 1.6), cut(2.0, 2.4)], 10, []],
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
    [
      "splits around a cut inside a silence",
      ABC,
      [cut(1.7, 1.9)],
      10,
      [
        [0.5, 1.7],
        [1.9, 2.4],
      ],
    ],
    [
      "splits around a cut that covers no whole word",
      ABC,
      [cut(0.8, 1.4)],
      10,
      [
        [0.5, 0.8],
        [1.4, 2.4],
      ],
    ],
    ["ignores a cut whose end lies before its start", ABC, [cut(2.2, 0.6)], 10, [[0.5, 2.4]]],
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
    expect(getKeepSegments(words, cuts, duration)).toEqual(expected.map(([start, end]) => ({ start, end })));
  });
});

/** The rules followed literally: O(words × cuts), used to check the sweep on random documents. */
function literalKeepSegments(words: Word[], cuts: TimeRange[], duration: number): KeepSegment[] {
  let segments: KeepSegment[] = [];
  if (words.length === 0) segments = [{ start: 0, end: duration }];
  else {
    let runStart: number | null = null;
    words.forEach((word, i) => {
      const deleted = cuts.some((c) => c.end >= c.start && isWordCovered(word, c));
      if (!deleted && runStart === null) runStart = word.start;
      if (deleted && runStart !== null) {
        segments.push({ start: runStart, end: words[i - 1].end });
        runStart = null;
      }
    });
    if (runStart !== null) segments.push({ start: runStart, end: words[words.length - 1].end });
  }
  for (const c of cuts.filter((c) => c.end >= c.start)) {
    segments = segments.flatMap((s) => {
      if (c.end <= s.start || c.start >= s.end) return [s];
      return [
        { start: s.start, end: c.start },
        { start: c.end, end: s.end },
      ].filter((part) => part.end - part.start > 0);
    });
  }
  return segments;
}

describe("getKeepSegments on random documents", () => {
  it("agrees with the rules followed cut by cut", () => {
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
      expect(getKeepSegments(words, cuts, duration)).toEqual(literalKeepSegments(words, cuts, duration));
    }
  });
});

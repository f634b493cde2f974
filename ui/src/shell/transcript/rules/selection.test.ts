import { describe, expect, it } from "vitest";
import { indexRange, shiftPressSelection } from "./selection";
import { indexesWithinMargin, segmentIndexOfWord } from "./virtualRange";

describe("selection rules", () => {
  it("a range runs ascending whichever end comes first", () => {
    expect(indexRange(8, 5)).toEqual([5, 6, 7, 8]);
    expect(indexRange(5, 5)).toEqual([5]);
  });

  it("Shift+press selects from the lowest selected word to the pressed one", () => {
    const afterFirst = shiftPressSelection([10], 3);
    expect(afterFirst).toEqual([3, 4, 5, 6, 7, 8, 9, 10]);
    expect(shiftPressSelection(afterFirst, 6)).toEqual([3, 4, 5, 6]);
    expect(shiftPressSelection([], 6)).toEqual([6]);
  });
});

describe("building the list", () => {
  // Ten items of 100 px each.
  const items = Array.from({ length: 10 }, (_, i) => ({ start: i * 100, end: (i + 1) * 100 }));
  const range = (startIndex: number, endIndex: number) => ({ startIndex, endIndex, overscan: 0, count: 10 });

  it("builds the items within 200 px above and below the view", () => {
    // View 400–600 shows items 4 and 5; the margin reaches from 200 to 800.
    expect(indexesWithinMargin(range(4, 5), items, 400, 200)).toEqual([2, 3, 4, 5, 6, 7]);
  });

  it("stops at the ends of the list", () => {
    expect(indexesWithinMargin(range(0, 1), items, 0, 150)).toEqual([0, 1, 2, 3]);
    expect(indexesWithinMargin(range(9, 9), items, 950, 50)).toEqual([7, 8, 9]);
  });

  it("finds the segment holding a word, also past empty segments", () => {
    const starts = [0, 3, 3, 7];
    expect([0, 2, 3, 6, 7, 20].map((word) => segmentIndexOfWord(starts, word))).toEqual([0, 0, 2, 2, 3, 3]);
  });
});

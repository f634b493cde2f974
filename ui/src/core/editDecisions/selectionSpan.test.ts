import { afterEach, describe, expect, it, vi } from "vitest";
import { ASSERTION_PREFIX } from "../assertions";
import { ABC } from "../../test/words";
import { indicesNamingWords, markedRange, selectionSpan } from "./selectionSpan";

afterEach(() => vi.restoreAllMocks());

describe("selectionSpan", () => {
  it.each<[number[], [number, number] | null]>([
    [
      [2, 0],
      [0.5, 2.4],
    ],
    [[1], [1.2, 1.6]],
    [[], null],
    [[0, 5], null],
    [[-1, 1], null],
  ])("of %j is %j", (indices, span) => {
    expect(selectionSpan(ABC, indices)).toEqual(span && { start: span[0], end: span[1] });
  });

  it("warns under the check's name and gives nothing when the selection leaves the words", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(selectionSpan(ABC, [1, 7], "cutSelectedWords")).toBeNull();
    expect(warn).toHaveBeenCalledWith(`${ASSERTION_PREFIX} cutSelectedWords: sorted[last] out of bounds`);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it("keeps only indices that name words", () => {
    expect(indicesNamingWords(ABC, [7, 1, -1, 0.5, 2])).toEqual([1, 2]);
  });
});

describe("markedRange", () => {
  it.each<[number | null, number | null, object | null]>([
    [12, 10, { start: 10, end: 12, long: true }],
    [10, 10.005, { start: 10, end: 10.005, long: false }],
    [0.2, 0.21, { start: 0.2, end: 0.21, long: true }],
    [null, 3, null],
    [3, null, null],
  ])("between %s and %s is %j", (markIn, markOut, range) => {
    expect(markedRange(markIn, markOut)).toEqual(range);
  });
});

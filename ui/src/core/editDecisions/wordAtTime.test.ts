import { describe, expect, it } from "vitest";
import { ABC } from "../../test/words";
import { getWordAtTime } from "./wordAtTime";

describe("getWordAtTime", () => {
  it.each([
    [1.1, 1, "inside B"],
    [0.2, 0, "before the first word"],
    [1.0, 0, "on A's end"],
    [1.8, 2, "in the silence before C"],
    [9, 2, "after the last word"],
  ])("at %s gives %s (%s)", (time, index) => {
    expect(getWordAtTime(ABC, time)).toBe(index);
  });

  it("gives -1 when there are no words", () => {
    expect(getWordAtTime([], 3)).toBe(-1);
  });
});

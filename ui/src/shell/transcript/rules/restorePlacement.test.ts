import { describe, expect, it } from "vitest";
import { restoreButtonOffset, type Box } from "./restorePlacement";

// A list area 100..400 px down and 0..500 px across; words are 40 × 26 px; the button 60 × 30.
const AREA: Box = { left: 0, top: 100, right: 500, bottom: 400 };
const BUTTON = { width: 60, height: 30 };
const wordAt = (left: number, top: number): Box => ({ left, top, right: left + 40, bottom: top + 26 });

describe("restoreButtonOffset", () => {
  it.each([
    ["a word well inside the area: above it, centred", wordAt(200, 200), { left: -10, top: -30 }],
    ["a word on the first line in view: below it", wordAt(200, 104), { left: -10, top: 26 }],
    ["a word just room enough below the top: above it", wordAt(200, 130), { left: -10, top: -30 }],
    ["a word on the last line: above it", wordAt(200, 372), { left: -10, top: -30 }],
    ["a word at the left edge: moved right, inside the margin", wordAt(2, 200), { left: 2, top: -30 }],
    ["a word at the right edge: moved left, inside the margin", wordAt(458, 200), { left: -22, top: -30 }],
    ["a word in the top right corner: below and moved left", wordAt(458, 100), { left: -22, top: 26 }],
  ])("%s", (_case, word, expected) => {
    expect(restoreButtonOffset(word, AREA, BUTTON)).toEqual(expected);
  });

  it("in an area too low for either side, takes the side with more room", () => {
    const low: Box = { left: 0, top: 100, right: 500, bottom: 150 };
    expect(restoreButtonOffset(wordAt(200, 110), low, BUTTON).top).toBe(26);
    expect(restoreButtonOffset(wordAt(200, 122), low, BUTTON).top).toBe(-30);
  });
});

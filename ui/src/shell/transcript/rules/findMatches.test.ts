import { describe, expect, it } from "vitest";
import { makeWords } from "../../../test/words";
import { findMatches, matchCounterText, shownMatchPosition, stepMatchPosition } from "./findMatches";

const words = makeWords(
  ["the", 0, 1],
  ["There", 1, 2],
  ["was", 2, 3],
  ["weather", 3, 4],
  ["then", 4, 5],
  ["“The,", 5, 6],
  ["they", 6, 7],
);

describe("find", () => {
  it.each([
    ["the", [0, 5]],
    ["  THE ", [0, 5]],
    ["the,", [0, 5]],
    ["the weather", []],
    ["", []],
    ["   ", []],
    ["!", []],
    ["zzz", []],
    ["was", [2]],
  ])("the query %j matches the whole words %j", (query, matches) => {
    expect(findMatches(words, query)).toEqual(matches);
  });

  it.each([
    ["the", [0, 1, 3, 4, 5, 6]],
    ["  THE ", [0, 1, 3, 4, 5, 6]],
    ["the weather", []],
    ["", []],
  ])("asked for part of words, the query %j matches words %j", (query, matches) => {
    expect(findMatches(words, query, true)).toEqual(matches);
  });

  it("wraps around at both ends", () => {
    expect(stepMatchPosition(3, 4, 1)).toBe(0);
    expect(stepMatchPosition(0, 4, -1)).toBe(3);
    expect(stepMatchPosition(1, 4, 1)).toBe(2);
  });

  it("steps from the shown position when the stored one lies past the last match", () => {
    expect(shownMatchPosition(7, 3)).toBe(2);
    expect(stepMatchPosition(7, 3, 1)).toBe(0);
    expect(stepMatchPosition(7, 3, -1)).toBe(1);
  });

  it.each([
    [0, 0, "0/0"],
    [0, 4, "1/4"],
    [9, 4, "4/4"],
  ])("the counter for position %s of %s matches reads %s", (current, count, text) => {
    expect(matchCounterText(current, count)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { chooseTickSteps, formatRulerTime, tickTimes } from "./ruler";

describe("chooseTickSteps", () => {
  it.each<[number, number, number]>([
    [100, 1, 0.5],
    [10, 10, 5],
    [2, 60, 30],
    [2000, 0.05, 0.05],
    // Minor ticks of 300 s would stand 5.4 px apart: too close, so majors only.
    [0.018, 600, 600],
    [0.001, 600, 600],
  ])("at %s px/s takes major %s s and minor %s s", (pps, major, minor) => {
    expect(chooseTickSteps(pps)).toEqual({ major, minor });
  });
});

describe("tickTimes", () => {
  it("runs from the step at or before the view start to one step past the end", () => {
    expect(tickTimes(2.3, 1.5, 0.5)).toEqual([2, 2.5, 3, 3.5, 4]);
  });

  it("does not drift over many small steps", () => {
    const times = tickTimes(0, 100, 0.1);
    expect(times).toHaveLength(1002);
    expect(times[3]).toBe(0.3);
    expect(times.at(-1)).toBe(100.1);
  });
});

describe("formatRulerTime", () => {
  it.each<[number, string]>([
    [0, "0.0s"],
    [5.25, "5.3s"],
    [59.96, "60.0s"],
    [60, "1:00.0"],
    [65.37, "1:05.3"],
    [65.3, "1:05.3"],
    [3725.99, "62:05.9"],
  ])("writes %s s as %s", (t, label) => {
    expect(formatRulerTime(t)).toBe(label);
  });
});

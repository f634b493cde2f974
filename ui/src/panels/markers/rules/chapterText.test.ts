import { describe, expect, it } from "vitest";
import type { Chapter, SpeedRange } from "../../../core/documentTypes";
import { chapterText, formatChapterTime, outputTimeOf } from "./chapterText";

const chapter = (startTime: number, label: string): Chapter => ({
  markerId: `m${startTime}`,
  label,
  startTime,
});
const speed = (start: number, end: number, factor: number): SpeedRange => ({
  id: `speed_${start}`,
  start,
  end,
  speed: factor,
});

describe("formatChapterTime", () => {
  it.each([
    [0, "00:00"],
    [75.9, "01:15"],
    [599.99, "09:59"],
    [3599.5, "59:59"],
    [3723.2, "1:02:03"],
    [36000, "10:00:00"],
    [74.9999999999, "01:15"],
    [-3, "00:00"],
    [Number.NaN, "00:00"],
  ])("writes %s s as %s", (seconds, text) => {
    expect(formatChapterTime(seconds)).toBe(text);
  });
});

describe("outputTimeOf", () => {
  // Kept: 0–10, 15–20, 30–40; removed: 10–15 and 20–30.
  const keep = [
    { start: 0, end: 10 },
    { start: 15, end: 20 },
    { start: 30, end: 40 },
  ];
  it.each([
    ["keeps a time before any cut", 4, 4],
    ["moves a time after a cut back by the cut's length", 17, 12],
    ["gives a time inside a removed stretch the time where the output resumes", 12, 10],
    ["treats a removed stretch's end as the resumed output", 15, 10],
    ["adds nothing for the second removed stretch until it ends", 25, 15],
    ["ends at the output's end after the last kept stretch", 50, 25],
  ])("%s", (_case, source, output) => {
    expect(outputTimeOf(source, keep)).toBeCloseTo(output, 9);
  });

  it("gives the time where the output starts to a time before the first kept stretch", () => {
    expect(outputTimeOf(0.2, [{ start: 0.5, end: 3 }])).toBe(0);
  });

  it("plays a sped-up stretch in less output time, the first listed speed zone winning", () => {
    const keep = [{ start: 0, end: 100 }];
    expect(outputTimeOf(30, keep, [speed(10, 20, 2)])).toBeCloseTo(25, 9);
    expect(outputTimeOf(15, keep, [speed(10, 20, 2)])).toBeCloseTo(12.5, 9);
    expect(outputTimeOf(30, keep, [speed(10, 20, 4), speed(10, 20, 0.5)])).toBeCloseTo(22.5, 9);
  });
});

describe("chapterText", () => {
  it("writes one line per chapter without a line feed at the end", () => {
    const chapters = [chapter(0, "Intro"), chapter(75.9, "Topic"), chapter(3723.2, "Outro")];
    expect(chapterText(chapters, [{ start: 0, end: 4000 }])).toBe("00:00 Intro\n01:15 Topic\n1:02:03 Outro");
  });

  it("shifts a chapter after a cut to where it is seen in the exported video", () => {
    const keep = [
      { start: 0, end: 30 },
      { start: 45, end: 200 },
    ];
    expect(chapterText([chapter(5, "Start"), chapter(80, "Later"), chapter(40, "Cut away")], keep)).toBe(
      "00:05 Start\n01:05 Later\n00:30 Cut away",
    );
  });

  it("is empty without chapters", () => {
    expect(chapterText([], [{ start: 0, end: 10 }])).toBe("");
  });
});

import { describe, expect, it } from "vitest";
import { detectionFailureAlert, httpFailureMessage, pausesOfAnswer, settingFromField } from "./silenceRules";

describe("the silence trimmer's fields", () => {
  it.each([
    ["minSilenceMs", "750", 750],
    ["minSilenceMs", "0", 500],
    ["minSilenceMs", "", 500],
    ["minSilenceMs", "abc", 500],
    ["minSilenceMs", "50", 50],
    ["silenceDb", "-50", -50],
    ["silenceDb", "0", -35],
    ["silenceDb", " ", -35],
    ["silenceDb", "-120", -120],
    ["preBufferMs", "0", 0],
    ["preBufferMs", "", 0],
    ["preBufferMs", "-100", -100],
    ["postBufferMs", "x", 0],
    ["postBufferMs", "9000", 9000],
  ] as const)("%s typed as %j stores %d", (name, text, value) => {
    expect(settingFromField(name, text)).toBe(value);
  });
});

describe("a failed detection", () => {
  it.each([
    [
      404,
      "Not Found",
      "",
      "HTTP 404 Not Found (endpoint missing: restart backend to load /audio/detect-silence)",
    ],
    [
      404,
      "Not Found",
      '{"detail": "File not found: /a.mp4"}',
      "HTTP 404 Not Found - File not found: /a.mp4 (endpoint missing: restart backend to load /audio/detect-silence)",
    ],
    [
      422,
      "Unprocessable Entity",
      '{"detail": "min_silence_ms: is required"}',
      "HTTP 422 Unprocessable Entity - min_silence_ms: is required",
    ],
    [500, "Internal Server Error", "<html>oops</html>", "HTTP 500 Internal Server Error"],
    [502, "", '{"error": "other field"}', "HTTP 502"],
  ])("answered %d %s %s reads %j", (status, statusText, body, message) => {
    expect(httpFailureMessage(status, statusText, body)).toBe(message);
  });

  it("is alerted with its text, or as an unknown error without one", () => {
    expect(detectionFailureAlert(new TypeError("Failed to fetch"))).toBe(
      "Silence detection failed: Failed to fetch",
    );
    expect(detectionFailureAlert(new Error(""))).toBe("Silence detection failed: Unknown error");
    expect(detectionFailureAlert(undefined)).toBe("Silence detection failed: Unknown error");
  });
});

describe("the pauses of an answer", () => {
  it("are its ranges, none without ranges, and only those with finite times", () => {
    expect(pausesOfAnswer({})).toEqual([]);
    expect(pausesOfAnswer({ ranges: "none" })).toEqual([]);
    expect(
      pausesOfAnswer({
        ranges: [
          { start: 1, end: 2, duration: 1 },
          { start: 3, end: 3.5 },
          { start: "4", end: 5 },
          null,
          { start: 6, end: Infinity },
        ],
      }),
    ).toEqual([
      { start: 1, end: 2, duration: 1 },
      { start: 3, end: 3.5, duration: 0.5 },
    ]);
  });
});

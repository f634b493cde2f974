import { describe, expect, it } from "vitest";
import { splitConsoleDetail, withConsoleDetail } from "./failureReport";

const FAILED = "Transcription failed. Check the console for details.";
const FFMPEG = "file:/m/a.mp4: Invalid data found when processing input";

describe("the detail beneath a failure that sends the user to the console", () => {
  it.each([
    ["the error's message", new Error(FFMPEG), { text: FAILED, detail: FFMPEG }],
    ["a thrown text, trimmed", `  ${FFMPEG}\n`, { text: FAILED, detail: FFMPEG }],
    ["a multi-line reason, whole", new Error(`one\n\ntwo`), { text: FAILED, detail: "one\n\ntwo" }],
    ["nothing for an empty message", new Error(""), { text: FAILED, detail: null }],
  ])("carries %s", (_case, error, expected) => {
    expect(splitConsoleDetail(withConsoleDetail(FAILED, error))).toEqual(expected);
  });

  it.each([
    "Failed to save project: disk full",
    "Check the console for details.",
    "Export failed.\n\nsomething",
  ])("leaves other texts whole: %s", (message) => {
    expect(splitConsoleDetail(message)).toEqual({ text: message, detail: null });
  });
});

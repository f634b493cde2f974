import { describe, expect, it } from "vitest";
import { windowTitle } from "./windowTitle";

describe("the window title", () => {
  it.each([
    [null, null, false, "Quillora"],
    [null, "/media/talk.mp4", false, "talk.mp4 — Quillora"],
    [null, "/media/talk.mp4", true, "• talk.mp4 — Quillora"],
    ["Interview", "/media/talk.mp4", true, "• Interview — Quillora"],
    ["Interview", "/media/talk.mp4", false, "Interview — Quillora"],
  ])("for project %j on %j (unsaved: %s) reads %j", (projectName, videoPath, unsaved, title) => {
    expect(windowTitle({ projectName, videoPath, unsaved })).toBe(title);
  });
});

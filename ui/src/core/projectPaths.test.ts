import { describe, expect, it } from "vitest";
import { projectNameFromPath, proposedProjectPath, withProjectExtension } from "./projectPaths";

describe("project paths", () => {
  it.each([
    ["/x/talk", "/x/talk.qprj"],
    ["/x/talk.qprj", "/x/talk.qprj"],
    ["/x/talk.QPRJ", "/x/talk.QPRJ.qprj"],
  ])("writes %s as %s", (path, written) => expect(withProjectExtension(path)).toBe(written));

  it.each([
    ["/x/talk.qprj", "talk"],
    ["C:\\x\\Talk.QPRJ", "Talk"],
    ["/x/talk.QPRJ.qprj", "talk.QPRJ"],
    ["/x/notes", "notes"],
  ])("names %s %s", (path, name) => expect(projectNameFromPath(path)).toBe(name));

  it.each([
    ["/media/talk.mp4", "/media/talk.qprj"],
    ["/media/talk.final.mov", "/media/talk.final.qprj"],
    ["/media/talk", "/media/talk"],
    ["/home/my.videos/talk", "/home/my.videos/talk"],
  ])("proposes %s as %s", (media, proposed) => expect(proposedProjectPath(media)).toBe(proposed));
});

import { describe, expect, it } from "vitest";
import { clipOutputPath, freeClipPath } from "./clipFiles";

describe("clip file names", () => {
  it.each([
    [
      "a long title with spaces and an apostrophe",
      "/home/ana/Videos/talk.mp4",
      "Here's the one thing nobody tells you about starting a podcast",
      1,
      "/home/ana/Videos/Here_s_the_one_thing_nobody_tells_you_ab_clip.mp4",
    ],
    ["a later number", "/v/talk.mp4", "Hook", 2, "/v/Hook_clip-2.mp4"],
    ["a backslash path", "C:\\Users\\ana\\talk.mp4", "Best bit!", 1, "C:\\Users\\ana\\Best_bit__clip.mp4"],
    ["letters outside ASCII", "/v/talk.mp4", "Café-ünter_1", 1, "/v/Caf_-_nter_1_clip.mp4"],
  ])("%s", (_case, videoPath, title, number, expected) => {
    expect(clipOutputPath(videoPath, title, number)).toBe(expected);
  });

  it("takes the first name nothing occupies", async () => {
    const taken = new Set(["/v/Hook_clip.mp4", "/v/Hook_clip-2.mp4"]);
    expect(await freeClipPath("/v/talk.mp4", "Hook", async (path) => taken.has(path))).toBe(
      "/v/Hook_clip-3.mp4",
    );
  });
});

import { describe, expect, it, vi } from "vitest";
import { askSavePath, folderOf, startingPath } from "./saveFolders";
import { createMemorySettings } from "./store/settingsStore";

describe("where save dialogs start", () => {
  it.each([
    ["/media/talk.mp4", "/media"],
    ["C:\\clips\\talk.mp4", "C:\\clips"],
    ["talk.mp4", ""],
  ])("the folder of %j is %j", (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  it("beside the recording at first, then in the folder last chosen for that kind only", async () => {
    const settings = createMemorySettings();
    const answers = ["/exports/final/talk_edited.mp4", null];
    const bridge = { saveFile: vi.fn(async () => answers.shift() ?? null) };
    const filters = [{ name: "MP4", extensions: ["mp4"] }];
    await askSavePath(bridge, settings, "video", { defaultPath: "/media/talk_edited.mp4", filters });
    expect(bridge.saveFile).toHaveBeenLastCalledWith({ defaultPath: "/media/talk_edited.mp4", filters });
    // A cancelled dialog forgets nothing.
    await askSavePath(bridge, settings, "video", { defaultPath: "/media/other_edited.mp4", filters });
    expect(bridge.saveFile).toHaveBeenLastCalledWith({
      defaultPath: "/exports/final/other_edited.mp4",
      filters,
    });
    expect(startingPath(settings, "video", "/media/x.mp4")).toBe("/exports/final/x.mp4");
    expect(startingPath(settings, "transcript", "/media/x.txt")).toBe("/media/x.txt");
    expect(startingPath(undefined, "video", "/media/x.mp4")).toBe("/media/x.mp4");
  });
});

import { describe, expect, it, vi } from "vitest";
import { createMemorySettings } from "../core/store/settingsStore";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { storeWithMedia } from "../test/editorFixture";
import { ABC } from "../test/words";
import { createExportController } from "./exportController";
import { defaultExportOptions } from "./rules/exportOptions";
import { createFakeExportService, jsonResponse } from "./testing/fakeExportService";

function setup() {
  const editor = storeWithMedia({ words: ABC, duration: 10 });
  const bridge = createFakeHostBridge();
  const service = createFakeExportService();
  const controller = createExportController({
    editor,
    bridge,
    fetch: service.fetch,
    settings: createMemorySettings(),
    pollMs: 5,
  });
  return { editor, bridge, service, controller, notice: () => controller.state.getState().notice };
}

describe("a finished export", () => {
  it("says where the video went, and the next video's dialog starts in that folder", async () => {
    const { bridge, service, controller, notice } = setup();
    bridge.dialogAnswers.push("/exports/talk_edited.mp4");
    const running = controller.exportVideo(defaultExportOptions(false));
    await expect.poll(() => service.exports.length).toBe(1);
    service.exports[0].answer.resolve(jsonResponse({ output_path: "/exports/talk_edited.mp4" }));
    await running;
    expect(notice()).toBe("Exported to /exports/talk_edited.mp4");

    bridge.dialogAnswers.push(null);
    await controller.exportVideo(defaultExportOptions(false));
    expect(bridge.saveFile.mock.calls[1][0]).toMatchObject({ defaultPath: "/exports/talk_edited.mp4" });
  });

  it.each([
    ["/exports/talk.srt", "Exported to /exports/talk.mp4; captions written to /exports/talk.srt"],
    [
      "/exports/talk (2).srt",
      "Exported to /exports/talk.mp4; captions written to /exports/talk (2).srt (talk.srt already existed and was left as it was)",
    ],
  ])("says where sidecar captions went: %s", async (captionsPath, message) => {
    const { bridge, service, controller, notice } = setup();
    bridge.dialogAnswers.push("/exports/talk.mp4");
    const running = controller.exportVideo({ ...defaultExportOptions(false), captions: "sidecar" });
    await expect.poll(() => service.exports.length).toBe(1);
    service.exports[0].answer.resolve(
      jsonResponse({ output_path: "/exports/talk.mp4", captions_path: captionsPath }),
    );
    await running;
    expect(notice()).toBe(message);
  });

  it("says where WebVTT captions went, and what the export could not do as asked", async () => {
    const { bridge, service, controller, notice } = setup();
    bridge.dialogAnswers.push("/exports/talk.mp4");
    const running = controller.exportVideo({ ...defaultExportOptions(false), captions: "sidecar-vtt" });
    await expect.poll(() => service.exports.length).toBe(1);
    const shortfall = "Loudness reached -12.6 LUFS rather than -9 LUFS: louder would need more limiting";
    service.exports[0].answer.resolve(
      jsonResponse({
        output_path: "/exports/talk.mp4",
        captions_path: "/exports/talk (2).vtt",
        notes: [shortfall],
      }),
    );
    await running;
    expect(notice()).toBe(
      "Exported to /exports/talk.mp4; captions written to /exports/talk (2).vtt (talk.vtt already existed and was left as it was). " +
        shortfall,
    );
  });

  it("says where the transcript went", async () => {
    const { bridge, controller, notice } = setup();
    bridge.dialogAnswers.push("/notes/talk.txt");
    await controller.exportTranscript("txt");
    expect(bridge.files.has("/notes/talk.txt")).toBe(true);
    expect(notice()).toBe("Exported to /notes/talk.txt");
    await controller.showWrittenFile();
    expect(bridge.showInFolder).toHaveBeenCalledWith("/notes/talk.txt");
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.showInFolder.mockRejectedValueOnce(
      new Error("Could not show the file in its folder: no file manager"),
    );
    await controller.showWrittenFile();
    expect(controller.state.getState().error).toBe("Could not show the file in its folder: no file manager");
    vi.restoreAllMocks();
  });
});

import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { giveElementsClientHeight } from "../test/layout";
import { ABC } from "../test/words";
import { createShellFixture, openTranscribedMedia, renderShell } from "../shell/testing/shellFixture";
import { EXPORT_CANCELLED, EXPORT_FINISHED_BEFORE_CANCEL, exportControllerFor } from "./exportController";
import { BACKGROUND_UNAVAILABLE } from "./BackgroundOptions";
import { FILTER_CLEANUP, NEURAL_CLEANUP } from "./EnhanceOption";
import { FAST_MODE_NOTE, FAST_MODE_REENCODE_NOTE } from "./ExportStatus";
import { ExportPanel } from "./ExportPanel";
import {
  BURN_IN_NEEDS_PICTURE,
  defaultExportOptions,
  TIMELINE_WAITS_FOR_EXPORT,
} from "./rules/exportOptions";
import { createFakeExportService, jsonResponse } from "./testing/fakeExportService";

afterEach(cleanup);
giveElementsClientHeight(600);

/** The shell with /media/talk.mp4 (or `path`) open, words A B C and a fast progress poll. */
function setup({ path, cut = false }: { path?: string; cut?: boolean } = {}) {
  const service = createFakeExportService();
  const fixture = createShellFixture({ fetch: service.fetch, panels: { export: ExportPanel } });
  const { services, bridge } = fixture;
  exportControllerFor({
    editor: services.editor,
    bridge,
    fetch: service.fetch,
    pollMs: 5,
  });
  openTranscribedMedia(services, ABC);
  if (path) services.editor.getState().loadVideo(path);
  if (cut) services.editor.getState().addCutRange(1.1, 1.7);
  renderShell(fixture);
  fireEvent.click(within(screen.getByRole("toolbar")).getByRole("button", { name: "Export" }));
  return { ...fixture, service, panel: () => within(screen.getByRole("complementary", { name: "Export" })) };
}

const exportVideoButton = () => screen.getByRole("button", { name: "Export Video" });

describe("the export panel's controls", () => {
  it("opens on a video in fast mode as MP4 and shows resolutions only when re-encoding", () => {
    const { panel } = setup({ cut: true });
    expect(panel().getByRole("heading", { name: "Export Video" })).toBeInTheDocument();
    expect(panel().getByRole("radio", { name: /^Fast/ })).toHaveAttribute("aria-checked", "true");
    expect(panel().getByLabelText("Format")).toHaveValue("mp4");
    expect(panel().queryByLabelText("Resolution")).toBeNull();
    expect(panel().getByText(FAST_MODE_REENCODE_NOTE)).toBeInTheDocument();

    fireEvent.click(panel().getByRole("radio", { name: /^Re-encode/ }));
    expect(panel().getByLabelText("Resolution")).toHaveValue("source");
    expect(panel().queryByText(FAST_MODE_REENCODE_NOTE)).toBeNull();
  });

  it("re-encodes at the source's own size, naming it, and says so when a larger size is chosen", () => {
    const { panel, services } = setup();
    const element = services.player.element!;
    Object.defineProperty(element, "videoWidth", { value: 1280, configurable: true });
    Object.defineProperty(element, "videoHeight", { value: 720, configurable: true });
    act(() => element.dispatchEvent(new Event("loadedmetadata")));
    fireEvent.click(panel().getByRole("radio", { name: /^Re-encode/ }));
    expect(panel().getByLabelText("Resolution")).toHaveValue("source");
    expect(panel().getByRole("option", { name: "Source (1280×720)" })).toBeInTheDocument();
    expect(panel().queryByText(/^Upscales/)).toBeNull();

    fireEvent.change(panel().getByLabelText("Resolution"), { target: { value: "1080p" } });
    expect(panel().getByText(/^Upscales the 1280×720 recording to 1920×1080/)).toBeInTheDocument();
    fireEvent.change(panel().getByLabelText("Resolution"), { target: { value: "720p" } });
    expect(panel().queryByText(/^Upscales/)).toBeNull();
    // A sound-only format has no frame to size.
    fireEvent.change(panel().getByLabelText("Format"), { target: { value: "m4a" } });
    expect(panel().queryByLabelText("Resolution")).toBeNull();
  });

  it("says fast mode copies the streams when there are no cuts", () => {
    const { panel } = setup();
    expect(panel().getByText(FAST_MODE_NOTE)).toBeInTheDocument();
  });

  it("opens an audio-only source in re-encode mode as WAV, without background or burn-in", async () => {
    const { panel, bridge } = setup({ path: "/media/talk.mp3" });
    expect(panel().getByRole("radio", { name: /^Re-encode/ })).toHaveAttribute("aria-checked", "true");
    expect(panel().getByLabelText("Format")).toHaveValue("wav");
    expect(panel().queryByRole("checkbox", { name: "Remove background" })).toBeNull();
    expect(panel().queryByLabelText("Resolution")).toBeNull();
    expect(panel().getByRole("option", { name: "Burn-in (permanent)" })).toBeDisabled();
    fireEvent.click(exportVideoButton());
    await waitFor(() =>
      expect(bridge.saveFile).toHaveBeenCalledWith({
        defaultPath: "/media/talk_edited.wav",
        filters: [{ name: "WAV Audio", extensions: ["wav"] }],
      }),
    );
  });

  it("exports a video as sound only in the podcast formats, with no burn-in", async () => {
    const { panel, bridge, service } = setup();
    const formats = within(panel().getByLabelText("Format"))
      .getAllByRole("option")
      .map((option) => option.textContent);
    expect(formats).toEqual(
      expect.arrayContaining(["MP3 (Podcast audio)", "M4A (AAC audio)", "WAV (Uncompressed)"]),
    );
    fireEvent.change(panel().getByLabelText("Captions"), { target: { value: "burn-in" } });
    fireEvent.change(panel().getByLabelText("Format"), { target: { value: "mp3" } });
    expect(panel().getByRole("option", { name: "Burn-in (permanent)" })).toBeDisabled();
    fireEvent.click(exportVideoButton());
    expect(await screen.findByText(BURN_IN_NEEDS_PICTURE)).toBeInTheDocument();
    expect(bridge.saveFile).not.toHaveBeenCalled();

    fireEvent.change(panel().getByLabelText("Captions"), { target: { value: "sidecar" } });
    bridge.dialogAnswers.push("/out/talk_edited.mp3");
    fireEvent.click(exportVideoButton());
    await waitFor(() =>
      expect(bridge.saveFile).toHaveBeenCalledWith({
        defaultPath: "/media/talk_edited.mp3",
        filters: [{ name: "MP3 Audio", extensions: ["mp3"] }],
      }),
    );
    await waitFor(() => expect(service.exports).toHaveLength(1));
    expect(service.exports[0].body).toMatchObject({ format: "mp3", output_path: "/out/talk_edited.mp3" });
  });

  it("shows the zoom sliders and the background choices as they are switched on", async () => {
    const { panel, bridge } = setup();
    fireEvent.click(panel().getByRole("checkbox", { name: "Video zoom / punch-in" }));
    expect(panel().getByText("1.25x")).toBeInTheDocument();
    fireEvent.change(panel().getByLabelText("Pan X:"), { target: { value: "-0.35" } });
    expect(panel().getByText("-35%")).toBeInTheDocument();

    await act(async () => {}); // the availability answer
    fireEvent.click(panel().getByRole("checkbox", { name: "Remove background" }));
    fireEvent.change(panel().getByLabelText("Background replacement"), { target: { value: "color" } });
    expect(panel().getByLabelText("Background colour")).toHaveValue("#00FF00");

    fireEvent.change(panel().getByLabelText("Background replacement"), { target: { value: "image" } });
    expect(panel().getByText("Place a background image file path above.")).toBeInTheDocument();
    bridge.dialogAnswers.push("/pictures/office.png");
    fireEvent.click(panel().getByRole("button", { name: "Choose Image..." }));
    await waitFor(() =>
      expect(panel().getByLabelText("Background image")).toHaveValue("/pictures/office.png"),
    );
    expect(bridge.openFile.mock.calls[0][0]?.filters).toEqual(
      expect.arrayContaining([expect.objectContaining({ name: "Images" })]),
    );
  });

  it("disables background removal with the reason where this machine cannot do it", async () => {
    const service = createFakeExportService();
    const fixture = createShellFixture({ fetch: service.fetch, panels: { export: ExportPanel } });
    fixture.bridge.backgroundRemovalAvailable = false;
    openTranscribedMedia(fixture.services, ABC);
    renderShell(fixture);
    fireEvent.click(within(screen.getByRole("toolbar")).getByRole("button", { name: "Export" }));
    expect(await screen.findByText(BACKGROUND_UNAVAILABLE)).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "Remove background" })).toBeDisabled();
  });

  it.each([
    [true, NEURAL_CLEANUP],
    [false, FILTER_CLEANUP],
  ])("says which clean-up Enhance audio runs (neural denoiser available: %s)", async (available, text) => {
    const service = createFakeExportService();
    const fixture = createShellFixture({ fetch: service.fetch, panels: { export: ExportPanel } });
    fixture.bridge.deepFilterAvailable = available;
    openTranscribedMedia(fixture.services, ABC);
    renderShell(fixture);
    fireEvent.click(within(screen.getByRole("toolbar")).getByRole("button", { name: "Export" }));
    fireEvent.click(await screen.findByRole("checkbox", { name: /Enhance audio/ }));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("names the background music and counts the appended clips", () => {
    const { services, panel } = setup();
    act(() => {
      services.editor.setState({
        backgroundMusic: {
          path: "C:\\music\\bed.mp3",
          volumeDb: -10,
          duckingEnabled: true,
          duckingDb: 6,
          duckingAttackMs: 10,
          duckingReleaseMs: 200,
        },
        additionalClips: [
          { id: "clip_1", path: "/a.mp4", label: "a" },
          { id: "clip_2", path: "/b.mp4", label: "b" },
        ],
      });
    });
    expect(panel().getByText("Background music: bed.mp3")).toBeInTheDocument();
    expect(panel().getByText("2 additional clips appended")).toBeInTheDocument();
  });
});

describe("exporting the video", () => {
  it("posts the request to the chosen file and shows the service's progress until it answers", async () => {
    const { panel, bridge, service, services } = setup({ cut: true });
    fireEvent.change(panel().getByLabelText("Format"), { target: { value: "mov" } });
    bridge.dialogAnswers.push("/out/talk_edited.mov");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    expect(bridge.saveFile).toHaveBeenCalledWith({
      defaultPath: "/media/talk_edited.mov",
      filters: [{ name: "MOV", extensions: ["mov"] }],
    });
    expect(service.exports[0].body).toMatchObject({
      input_path: "/media/talk.mp4",
      output_path: "/out/talk_edited.mov",
      format: "mov",
      keep_segments: [
        { start: 0, end: 1.0 },
        { start: 2.0, end: 10 },
      ],
    });
    expect(panel().getByText("Exporting...")).toBeInTheDocument();
    expect(exportVideoButton()).toBeDisabled();

    service.progress = { running: true, percent: 42.4, stage: "render" };
    await waitFor(() => expect(panel().getByText("42%")).toBeInTheDocument());
    expect(panel().getByRole("progressbar")).toHaveAttribute("aria-valuenow", "42");
    expect(panel().getByText(/Rendering/)).toBeInTheDocument();

    await act(async () =>
      service.exports[0].answer.resolve(jsonResponse({ output_path: "/out/talk_edited.mov" })),
    );
    await waitFor(() => expect(panel().queryByText("Exporting...")).toBeNull());
    expect(services.editor.getState()).toMatchObject({ isExporting: false, exportProgress: 100 });
    expect(panel().queryByRole("alert")).toBeNull();
  });

  it.each([
    [
      "the service's detail",
      () => jsonResponse({ detail: "keep_segments: there is nothing to export" }, 422),
      "Export failed: keep_segments: there is nothing to export",
    ],
    [
      "the status text without a JSON body",
      () => new Response("oops", { status: 500, statusText: "Server Error" }),
      "Export failed: Server Error",
    ],
    [
      "the connection error's own text",
      () => {
        throw new TypeError("Could not connect to the server.");
      },
      "Could not connect to the server.",
    ],
  ])("shows %s when the export fails, and frees the button", async (_, answer, message) => {
    const { panel, bridge, service, services } = setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.dialogAnswers.push("/out/x.mp4");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    await act(async () => {
      try {
        service.exports[0].answer.resolve(answer());
      } catch (error) {
        service.exports[0].answer.reject(error);
      }
    });
    expect(await panel().findByRole("alert")).toHaveTextContent(message);
    expect(services.editor.getState()).toMatchObject({ isExporting: false, exportProgress: 100 });
    expect(exportVideoButton()).toBeEnabled();
    vi.restoreAllMocks();
  });

  it.each([
    ["says nothing was written once the service has stopped", "failed", EXPORT_CANCELLED],
    ["owns up when the render had already finished", "done", EXPORT_FINISHED_BEFORE_CANCEL],
  ])("cancels by closing the request and %s", async (_, finalStage, notice) => {
    const { panel, bridge, service, services } = setup();
    bridge.dialogAnswers.push("/out/x.mp4");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    service.progress = { running: true, percent: 10, stage: "render" };
    fireEvent.click(panel().getByRole("button", { name: "Cancel" }));
    expect(service.exports[0].signal?.aborted).toBe(true);
    expect(await panel().findByText("Cancelling...")).toBeInTheDocument();
    // Until the service lets go, the panel stays busy rather than guess what became of the file.
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(services.editor.getState().isExporting).toBe(true);

    service.progress = { running: false, percent: 100, stage: finalStage };
    expect(await panel().findByText(notice)).toBeInTheDocument();
    expect(panel().queryByRole("alert")).toBeNull();
    expect(services.editor.getState().isExporting).toBe(false);
  });

  it("keeps exporting while the panel is closed and shows the progress again when it reopens", async () => {
    const { bridge, service, panel } = setup();
    bridge.dialogAnswers.push("/out/x.mp4");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    const toolbarExport = within(screen.getByRole("toolbar")).getByRole("button", { name: "Export" });
    fireEvent.click(toolbarExport);
    service.progress = { running: true, percent: 64, stage: "render" };
    await new Promise((resolve) => setTimeout(resolve, 30));
    fireEvent.click(toolbarExport);
    expect(await panel().findByText("64%")).toBeInTheDocument();
    expect(service.exports[0].signal?.aborted).toBe(false);
  });

  it("offers its buttons as the window's actions while the panel is shown", async () => {
    const { services, bridge, service } = setup();
    const { actions } = services;
    expect(actions.isEnabled("export-cancel")).toBe(false);
    bridge.dialogAnswers.push("/out/x.mp4");
    act(() => void actions.run("export-video"));
    await waitFor(() => expect(service.exports).toHaveLength(1));
    expect(actions.isEnabled("export-video")).toBe(false);
    act(() => void actions.run("export-cancel"));
    expect(service.exports[0].signal?.aborted).toBe(true);

    fireEvent.click(within(screen.getByRole("toolbar")).getByRole("button", { name: "Export" }));
    expect(
      ["export-video", "export-cancel", "export-transcript", "export-timeline"].map((id) => actions.get(id)),
    ).toEqual([undefined, undefined, undefined, undefined]);
  });

  it("refuses burnt-in captions on a sound-only export before asking for a file", async () => {
    const { services, bridge, panel } = setup({ path: "/media/talk.wav" });
    const controller = exportControllerFor({ editor: services.editor, bridge, fetch: vi.fn() });
    await act(() => controller.exportVideo({ ...defaultExportOptions(true), captions: "burn-in" }));
    expect(panel().getByRole("alert")).toHaveTextContent(BURN_IN_NEEDS_PICTURE);
    expect(bridge.saveFile).not.toHaveBeenCalled();
  });
});

describe("exporting the transcript only", () => {
  it.each([
    ["txt", "/media/talk_transcript.txt", "A C"],
    ["srt", "/media/talk_transcript.srt", "1\n00:00:00,500 --> 00:00:02,400\nA C\n"],
    // Timed on the edited video by the service, which knows the recording's frames.
    ["edited-srt", "/media/talk_edited.srt", "srt: A C"],
    ["edited-vtt", "/media/talk_edited.vtt", "vtt: A C"],
  ])("writes the kept words as %s", async (format, proposed, text) => {
    const { panel, bridge, service } = setup({ cut: true });
    fireEvent.change(panel().getByLabelText("Transcript format"), { target: { value: format } });
    bridge.dialogAnswers.push("/out/words");
    fireEvent.click(panel().getByRole("button", { name: "Export" }));
    await waitFor(() => expect(bridge.files.get("/out/words")).toBe(text));
    expect(bridge.saveFile.mock.calls[0][0]).toMatchObject({ defaultPath: proposed });
    expect(service.captions.length).toBe(format.startsWith("edited") ? 1 : 0);
  });

  it("shows a write failure, which only a video export clears", async () => {
    const { panel, bridge, service } = setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.writeError = new Error("Failed to write file: disk full");
    bridge.dialogAnswers.push("/out/words.txt");
    fireEvent.click(panel().getByRole("button", { name: "Export" }));
    expect(await panel().findByRole("alert")).toHaveTextContent("Failed to write file: disk full");
    expect(panel().getByRole("button", { name: "Export" })).toBeEnabled();

    bridge.dialogAnswers.push("/out/x.mp4");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    expect(panel().queryByRole("alert")).toBeNull();
    vi.restoreAllMocks();
  });
});

describe("exporting a timeline", () => {
  const saveTimelineButton = () => screen.getByRole("button", { name: "Save Timeline..." });

  it("posts the edit with its zones in the chosen format to the chosen file and says where it went", async () => {
    const { panel, bridge, service, services } = setup({ cut: true });
    act(() => {
      services.editor.getState().addMuteRange(0.6, 0.8);
      services.editor.getState().addSpeedRange(2.0, 2.2, 2);
    });
    fireEvent.change(panel().getByLabelText("Timeline format"), { target: { value: "edl" } });
    bridge.dialogAnswers.push("/out/cut.edl");
    fireEvent.click(saveTimelineButton());
    await waitFor(() => expect(service.timelines).toHaveLength(1));
    expect(bridge.saveFile).toHaveBeenCalledWith({
      defaultPath: "/media/talk_edited.edl",
      filters: [{ name: "CMX 3600 EDL", extensions: ["edl"] }],
    });
    expect(service.timelines[0].body).toEqual({
      input_path: "/media/talk.mp4",
      output_path: "/out/cut.edl",
      keep_segments: [
        { start: 0, end: 1.0 },
        { start: 2.0, end: 10 },
      ],
      mute_ranges: [{ start: 0.6, end: 0.8 }],
      speed_ranges: [{ start: 2.0, end: 2.2, speed: 2 }],
      format: "edl",
    });
    expect(saveTimelineButton()).toBeDisabled();

    await act(async () =>
      service.timelines[0].answer.resolve(
        jsonResponse({ output_path: "/out/cut.edl", format: "edl", clips: 3, duration: 0.8 }),
      ),
    );
    expect(await panel().findByText("Timeline saved to /out/cut.edl")).toBeInTheDocument();
    expect(panel().queryByRole("alert")).toBeNull();
    expect(saveTimelineButton()).toBeEnabled();
  });

  it("does nothing when the save dialog is cancelled", async () => {
    const { panel, bridge, service } = setup();
    fireEvent.click(saveTimelineButton());
    await waitFor(() => expect(bridge.saveFile).toHaveBeenCalledTimes(1));
    expect(bridge.saveFile.mock.calls[0][0]).toEqual({
      defaultPath: "/media/talk_edited.mlt",
      filters: [{ name: "Shotcut Project", extensions: ["mlt"] }],
    });
    await act(async () => {});
    expect(service.timelines).toEqual([]);
    expect(panel().queryByRole("alert")).toBeNull();
    expect(panel().queryByText(/Timeline saved/)).toBeNull();
  });

  it("shows the service's detail when it refuses, and frees the button", async () => {
    const { panel, bridge, service } = setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.dialogAnswers.push("/out/talk_edited.fcpxml");
    fireEvent.change(panel().getByLabelText("Timeline format"), { target: { value: "fcpxml" } });
    fireEvent.click(saveTimelineButton());
    await waitFor(() => expect(service.timelines).toHaveLength(1));
    expect(service.timelines[0].body.format).toBe("fcpxml");
    await act(async () =>
      service.timelines[0].answer.resolve(
        jsonResponse({ detail: "input_path: cannot read /media/talk.mp4: no such file" }, 400),
      ),
    );
    expect(await panel().findByRole("alert")).toHaveTextContent(
      "Timeline export failed: input_path: cannot read /media/talk.mp4: no such file",
    );
    expect(saveTimelineButton()).toBeEnabled();
    vi.restoreAllMocks();
  });

  it("waits, and says so, while the video export runs", async () => {
    const { panel, bridge, service } = setup();
    bridge.dialogAnswers.push("/out/x.mp4");
    fireEvent.click(exportVideoButton());
    await waitFor(() => expect(service.exports).toHaveLength(1));
    expect(saveTimelineButton()).toBeDisabled();
    expect(panel().getByText(TIMELINE_WAITS_FOR_EXPORT)).toBeInTheDocument();

    await act(async () => service.exports[0].answer.resolve(jsonResponse({})));
    await waitFor(() => expect(saveTimelineButton()).toBeEnabled());
    expect(panel().queryByText(TIMELINE_WAITS_FOR_EXPORT)).toBeNull();
  });
});

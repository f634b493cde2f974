import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TranscriptionResult } from "../core/documentTypes";
import { createEditorStore } from "../core/editorStore";
import type { EngineEvent, TranscriptionProgress } from "../core/hostBridge";
import { createMemorySettings } from "../core/store/settingsStore";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { createFakeHostBridge } from "./testing/fakeHostBridge";
import { openTranscribedMedia, renderShell } from "./testing/shellFixture";
import { createTranscriptionController, PROGRESS_POLL_MS } from "./transcription";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});
giveElementsClientHeight(600);

const MEDIA = "/media/talk.mp4";

const result = (...words: string[]): TranscriptionResult => {
  const list = makeWords(...words.map((word, i): [string, number, number] => [word, i, i + 0.5]));
  return {
    words: list,
    segments: [{ id: 0, start: 0, end: words.length, text: "", words: list }],
    language: "en",
  };
};

const fallback: EngineEvent = {
  stage: "engine",
  engine: "pocketsphinx",
  model: "pocketsphinx",
  note: "faster-whisper is not installed",
};

function progress(fields: Partial<TranscriptionProgress>): TranscriptionProgress {
  return { engine: null, download: null, transcribe: null, finished: false, ...fields };
}

function controllerOnMedia() {
  const editor = createEditorStore({ settings: createMemorySettings(), now: () => new Date(0) });
  editor.getState().loadVideo(MEDIA);
  const bridge = createFakeHostBridge();
  let jobs = 0;
  const controller = createTranscriptionController({
    editor,
    bridge,
    showMessage: vi.fn(),
    offerBuiltInRecogniser: vi.fn(),
    newJobId: () => `job-${++jobs}`,
  });
  return { editor, bridge, controller };
}

/** The whole window with the model chosen, transcribing the media; resolves once the host has the job. */
async function windowTranscribing(model: string) {
  const shell = renderShell();
  act(() => {
    shell.services.shell.getState().setChosenModel(model);
    shell.services.editor.getState().loadVideo(MEDIA);
  });
  act(() => void shell.services.transcription.run(MEDIA, model));
  await waitFor(() => expect(shell.bridge.transcriptions).toHaveLength(1));
  return shell;
}

describe("following a transcription", () => {
  it("turns the host's events into progress while the run goes, and stops asking when it ends", async () => {
    vi.useFakeTimers();
    const { editor, bridge, controller } = controllerOnMedia();
    const view = () => {
      const { transcriptionProgress, transcriptionStatus, transcriptionNote } = editor.getState();
      return { progress: transcriptionProgress, status: transcriptionStatus, note: transcriptionNote };
    };
    const running = controller.run(MEDIA, "base");
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.transcribe).toHaveBeenCalledWith(MEDIA, "base", null, "job-1");
    expect(view()).toEqual({ progress: null, status: "Checking base model...", note: "" });

    const whisper: EngineEvent = { stage: "engine", engine: "faster-whisper", model: "base", note: "" };
    const download = { stage: "download" as const, model: "base", done: 72_500_000, total: 145_000_000 };
    bridge.progress.set("job-1", progress({ engine: whisper, download }));
    await vi.advanceTimersByTimeAsync(PROGRESS_POLL_MS);
    expect(view()).toEqual({ progress: 50, status: "Downloading base model: 72.5 MB of 145.0 MB", note: "" });

    bridge.progress.set(
      "job-1",
      progress({ engine: whisper, download, transcribe: { stage: "transcribe", done: 0, total: 600 } }),
    );
    await vi.advanceTimersByTimeAsync(PROGRESS_POLL_MS);
    expect(view().status).toBe("Transcribing audio: 0 %");
    await vi.advanceTimersByTimeAsync(10_000 - PROGRESS_POLL_MS);
    bridge.progress.set(
      "job-1",
      progress({ engine: whisper, download, transcribe: { stage: "transcribe", done: 60, total: 600 } }),
    );
    await vi.advanceTimersByTimeAsync(PROGRESS_POLL_MS);
    expect(view()).toEqual({
      progress: 10,
      status: "Transcribing audio: 10 % · about 1 min 30 s left",
      note: "",
    });

    bridge.transcriptions[0].result.resolve(result("Hello"));
    await running;
    const polls = bridge.transcriptionProgress.mock.calls.length;
    await vi.advanceTimersByTimeAsync(5 * PROGRESS_POLL_MS);
    expect(bridge.transcriptionProgress).toHaveBeenCalledTimes(polls);
    expect(editor.getState()).toMatchObject({
      isTranscribing: false,
      transcriptionModel: "base",
      transcriptionNote: "",
    });
  });

  it("shows why the built-in recogniser runs, and records that it produced the words", async () => {
    vi.useFakeTimers();
    const { editor, bridge, controller } = controllerOnMedia();
    const running = controller.run(MEDIA, "small");
    await vi.advanceTimersByTimeAsync(0);
    bridge.progress.set("job-1", progress({ engine: fallback }));
    await vi.advanceTimersByTimeAsync(PROGRESS_POLL_MS);
    expect(editor.getState()).toMatchObject({
      transcriptionStatus: "Starting the built-in recogniser...",
      transcriptionNote: "Using the built-in recogniser (pocketsphinx): faster-whisper is not installed",
    });

    bridge.transcriptions[0].result.resolve(result("Hi"));
    await running;
    expect(editor.getState()).toMatchObject({ transcriptionModel: "pocketsphinx", transcriptionNote: "" });
  });

  it("goes on without figures when the host cannot tell the progress", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { editor, bridge, controller } = controllerOnMedia();
    bridge.transcriptionProgress.mockRejectedValue(new Error("Unknown command: transcription_progress"));
    const running = controller.run(MEDIA, "base");
    await vi.advanceTimersByTimeAsync(10 * PROGRESS_POLL_MS);
    expect(bridge.transcriptionProgress).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledTimes(1);
    bridge.transcriptions[0].result.resolve(result("Hi"));
    await running;
    expect(editor.getState()).toMatchObject({
      transcriptionModel: "base",
      words: [expect.objectContaining({ word: "Hi" })],
    });
  });
});

describe("cancelling a transcription", () => {
  it.each([
    ["the host stops the job", true],
    ["the host no longer knows the job", false],
  ])("leaves the document as it was, with no message, when %s", async (_case, taken) => {
    const { services, bridge } = renderShell();
    act(() => openTranscribedMedia(services, makeWords(["Kept", 0, 1])));
    const before = services.editor.getState();
    const canUndo = before.canUndo();
    if (!taken) bridge.cancelTranscription.mockResolvedValueOnce(false);

    act(() => services.flows.confirmReprocess());
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByText("Processing audio")).not.toBeInTheDocument());
    expect(bridge.cancelTranscription).toHaveBeenCalledWith(bridge.transcriptions[0].jobId);
    // A job the host did not stop may still answer: its words are not wanted.
    await act(async () => bridge.transcriptions[0].result.resolve(result("Replaced")));

    const after = services.editor.getState();
    expect(after.words).toBe(before.words);
    expect(after.segments).toBe(before.segments);
    expect(after.transcriptionModel).toBe(before.transcriptionModel);
    expect(after.canUndo()).toBe(canUndo);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.getByTestId("transcript-list")).toHaveTextContent("Kept");
  });
});

describe("a Whisper model that cannot be had", () => {
  it("offers the built-in recogniser, which runs again with pocketsphinx and leaves the chosen model", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { services, bridge } = await windowTranscribing("base");
    const failure = 'Speech model "base" could not be downloaded: network is unreachable';
    await act(async () => bridge.transcriptions[0].result.reject(new Error(failure)));

    const box = screen.getByRole("dialog");
    expect(box).toHaveTextContent("Transcription failed. Check the console for details.");
    expect(within(box).getByLabelText("Details")).toHaveTextContent(failure);
    expect(within(box).getByRole("button", { name: "Close" })).toBeInTheDocument();
    fireEvent.click(within(box).getByRole("button", { name: "Use Built-in Recogniser" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(2));
    expect(bridge.transcriptions[1]).toMatchObject({ path: MEDIA, model: "pocketsphinx" });

    bridge.progress.set(bridge.transcriptions[1].jobId!, progress({ engine: { ...fallback, note: "" } }));
    await act(async () => bridge.transcriptions[1].result.resolve(result("Hello")));
    await waitFor(() => expect(screen.getByText("BUILT-IN (POCKETSPHINX)")).toBeInTheDocument());
    expect(services.shell.getState().chosenModel).toBe("base");
  });

  it("shows other failures as a plain message", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { bridge } = await windowTranscribing("base");
    await act(async () =>
      bridge.transcriptions[0].result.reject(new Error("Transcription script exited with code 1")),
    );
    expect(
      within(screen.getByRole("dialog"))
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["OK"]);
  });
});

describe("the model badge", () => {
  it("names the built-in recogniser when it stood in for the chosen Whisper model", async () => {
    // The engine event is first read by the poll after the answer, as from a short run.
    const { services, bridge } = await windowTranscribing("small");
    bridge.progress.set(bridge.transcriptions[0].jobId!, progress({ engine: fallback, finished: true }));
    await act(async () => bridge.transcriptions[0].result.resolve(result("Hello")));
    await waitFor(() => expect(services.editor.getState().transcriptionModel).toBe("pocketsphinx"));
    expect(screen.getByText("BUILT-IN (POCKETSPHINX)")).toBeInTheDocument();
    expect(services.shell.getState().chosenModel).toBe("small");
  });
});

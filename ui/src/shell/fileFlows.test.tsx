import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TranscriptionResult } from "../core/documentTypes";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { createShellFixture, openTranscribedMedia, renderShell } from "./testing/shellFixture";

afterEach(cleanup);
giveElementsClientHeight(600);

const result = (...words: string[]): TranscriptionResult => {
  const list = makeWords(...words.map((word, i): [string, number, number] => [word, i, i + 0.5]));
  return {
    words: list,
    segments: [{ id: 0, start: 0, end: words.length, text: words.join(" "), words: list }],
    language: "en",
  };
};

const clickButton = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const dialog = (name: string) => screen.getByRole("dialog", { name });

describe("Open File and transcription", () => {
  it("opens the chosen file, reports each step and shows the transcript", async () => {
    const { services, bridge } = renderShell();
    const statuses: string[] = [];
    services.editor.subscribe((state, previous) => {
      if (state.transcriptionStatus !== previous.transcriptionStatus)
        statuses.push(state.transcriptionStatus);
    });
    bridge.dialogAnswers.push("/media/talk.mp4");
    clickButton("Open File");
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    expect(bridge.openFile).toHaveBeenCalledWith();
    expect(bridge.ensureModel).toHaveBeenCalledWith("base");
    expect(bridge.transcriptions[0]).toMatchObject({ path: "/media/talk.mp4", model: "base" });
    expect(screen.getByText("Processing audio")).toBeInTheDocument();
    expect(screen.getByText("Checking base model...")).toBeInTheDocument();

    await act(async () => bridge.transcriptions[0].result.resolve(result("Hello", "world")));
    expect(screen.getByTestId("transcript-list")).toHaveTextContent("Hello world");
    expect(statuses).toEqual(["Checking base model...", ""]);
    expect(services.editor.getState()).toMatchObject({
      transcriptionModel: "base",
      isTranscribing: false,
      transcriptionProgress: 100,
    });
  });

  it("shows a failure with its detail and leaves the document as it was", async () => {
    const { services, bridge } = renderShell();
    bridge.ensureModelError = new Error("Failed to download model: offline");
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.dialogAnswers.push("/media/talk.mp4");
    clickButton("Open File");
    const box = await screen.findByRole("dialog");
    expect(box).toHaveTextContent("Transcription failed. Check the console for details.");
    // The host's reason stands apart beneath it, to be read and copied.
    expect(within(box).getByLabelText("Details")).toHaveTextContent(/^Failed to download model: offline$/);
    expect(consoleError).toHaveBeenCalledWith("Transcription error:", bridge.ensureModelError);
    expect(services.editor.getState().isTranscribing).toBe(false);
    expect(screen.getByText("No transcript yet")).toBeInTheDocument();
    clickButton("OK");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    consoleError.mockRestore();
  });

  it("drops a transcription, and its error, that finishes after another file was opened", async () => {
    const { services, bridge } = renderShell();
    bridge.dialogAnswers.push("/media/first.mp4");
    act(() => services.flows.openFile());
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));

    // A newly opened file has no saved baseline, so the guard asks first.
    bridge.dialogAnswers.push("/media/second.mp4");
    act(() => services.flows.openFile());
    clickButton("Don't Save");
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(2));

    await act(async () => bridge.transcriptions[0].result.resolve(result("stale")));
    expect(services.editor.getState().words).toEqual([]);
    expect(services.editor.getState().isTranscribing).toBe(true);
    await act(async () => bridge.transcriptions[0].result.reject(new Error("late failure")));

    await act(async () => bridge.transcriptions[1].result.resolve(result("fresh")));
    expect(services.editor.getState().words.map((word) => word.word)).toEqual(["fresh"]);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("ends Processing audio when an undo took the document away from the running transcription", async () => {
    const { services, bridge } = renderShell();
    bridge.dialogAnswers.push("/media/talk.mp4");
    act(() => services.flows.openFile());
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    expect(screen.getByText("Processing audio")).toBeInTheDocument();
    act(() => services.editor.getState().undo());
    await act(async () => bridge.transcriptions[0].result.resolve(result("late")));
    expect(services.editor.getState()).toMatchObject({ videoPath: null, words: [], isTranscribing: false });
    expect(screen.queryByText("Processing audio")).not.toBeInTheDocument();
  });

  it("opens a file with Ctrl+O as with File › Open File", async () => {
    const { bridge } = renderShell();
    bridge.dialogAnswers.push("/media/talk.mp4");
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    expect(bridge.openFile).toHaveBeenCalledWith();
  });
});

describe("the unsaved-changes guard", () => {
  function withUnsavedWords() {
    const shell = renderShell();
    act(() => openTranscribedMedia(shell.services, makeWords(["Hi", 0, 1])));
    return shell;
  }

  it("asks before Open File; Cancel keeps the document", () => {
    const { services, bridge } = withUnsavedWords();
    act(() => services.flows.openFile());
    expect(dialog("Save changes first?")).toHaveTextContent(
      "There are unsaved changes in this project. Save before continuing?",
    );
    clickButton("Cancel");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(bridge.openFile).not.toHaveBeenCalled();
  });

  it("Don't Save goes on without saving", async () => {
    const { services, bridge } = withUnsavedWords();
    act(() => services.flows.openFile());
    clickButton("Don't Save");
    await waitFor(() => expect(bridge.openFile).toHaveBeenCalled());
    expect(bridge.writeFile).not.toHaveBeenCalled();
  });

  it("Save writes the project first; a cancelled Save As keeps the dialog open", async () => {
    const { services, bridge } = withUnsavedWords();
    act(() => services.flows.newProject());
    clickButton("Save");
    await waitFor(() => expect(bridge.saveProject).toHaveBeenCalledTimes(1));
    expect(dialog("Save changes first?")).toBeInTheDocument();

    bridge.dialogAnswers.push("/x/talk");
    clickButton("Save");
    await waitFor(() => expect(services.editor.getState().videoPath).toBeNull());
    expect(bridge.files.has("/x/talk.qprj")).toBe(true);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("guards Quit too: Cancel keeps the window, Don't Save closes it", () => {
    const { services, closeWindow } = withUnsavedWords();
    act(() => void services.actions.run("quit"));
    expect(dialog("Save changes first?")).toBeInTheDocument();
    clickButton("Cancel");
    expect(closeWindow).not.toHaveBeenCalled();
    act(() => void services.actions.run("quit"));
    clickButton("Don't Save");
    expect(closeWindow).toHaveBeenCalledTimes(1);
  });

  it("does not ask when only a marker was added since the last save", async () => {
    const { services, bridge } = withUnsavedWords();
    bridge.dialogAnswers.push("/x/talk");
    await act(() => services.flows.save());
    act(() => services.editor.getState().addTimelineMarker(0.5));
    act(() => services.flows.openFile());
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await waitFor(() => expect(bridge.openFile).toHaveBeenCalled());
  });
});

describe("New Project and Reprocess", () => {
  it("New Project empties the document, the project name, the side panel and the zone modes", async () => {
    const { services } = renderShell();
    act(() => {
      services.editor.getState().loadVideo("/media/talk.mp4");
      services.session.state.setState({ projectName: "Old" });
      services.shell.getState().openPanel("zones");
      services.shell.getState().toggleZoneMode("cut");
    });
    act(() => services.flows.newProject());
    clickButton("Don't Save");
    expect(services.editor.getState().videoPath).toBeNull();
    expect(services.session.state.getState().projectName).toBeNull();
    expect(services.shell.getState()).toMatchObject({ activePanel: null, fileMenuOpen: false });
    expect(services.shell.getState().zoneModes.cut).toBe(false);
    expect(screen.getByRole("button", { name: "Open File" })).toBeInTheDocument();
  });

  it("Reprocess confirms with the chosen model, then transcribes the open media again", async () => {
    const { services, bridge } = renderShell();
    act(() => services.flows.requestReprocess());
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();

    act(() => {
      services.editor.getState().loadVideo("/media/talk.mp4");
      services.shell.getState().setChosenModel("small");
    });
    act(() => services.flows.requestReprocess());
    clickButton("Don't Save");
    const box = dialog("Reprocess transcript?");
    expect(box).toHaveTextContent(
      "This will reprocess the current file with small and replace the current transcript words and timings.",
    );
    expect(within(box).getByText("small").tagName).toBe("STRONG");
    clickButton("Reprocess Now");
    await waitFor(() => expect(bridge.transcriptions).toHaveLength(1));
    expect(bridge.transcriptions[0]).toMatchObject({ path: "/media/talk.mp4", model: "small" });
  });
});

describe("the recovery prompt", () => {
  function withAutosave(secondsAgo: number) {
    const fixture = createShellFixture();
    fixture.bridge.autosave = JSON.stringify({
      savedAt: fixture.clock.time.getTime() - secondsAgo * 1000,
      videoPath: "/media/talk.mp4",
      words: makeWords(["Saved", 0, 1]),
      segments: [],
      transcriptionModel: "tiny",
      markInTime: null,
      markOutTime: 0.5,
    });
    return renderShell(fixture);
  }

  it("offers the autosave with its age, and Recover loads it as unsaved work", async () => {
    const { services, bridge } = withAutosave(180);
    const box = await screen.findByRole("dialog", { name: "Recover unsaved work?" });
    expect(box).toHaveTextContent("Quillora recovered your work on “talk.mp4” from 3 minutes ago.");
    clickButton("Recover");
    await waitFor(() => expect(bridge.autosave).toBeNull());
    expect(services.editor.getState()).toMatchObject({ videoPath: "/media/talk.mp4", markOutTime: 0.5 });
    expect(services.shell.getState().chosenModel).toBe("tiny");
    expect(await services.session.hasUnsavedChanges()).toBe(true);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("Dismiss deletes the autosave and keeps the empty document", async () => {
    const { services, bridge } = withAutosave(60);
    expect(
      await screen.findByText("Quillora recovered your work on “talk.mp4” from 1 minute ago."),
    ).toBeInTheDocument();
    clickButton("Dismiss");
    await waitFor(() => expect(bridge.deleteAutosave).toHaveBeenCalledTimes(1));
    expect(services.editor.getState().videoPath).toBeNull();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});

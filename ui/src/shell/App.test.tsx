import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { makeWords } from "../test/words";
import { createShellFixture, openTranscribedMedia, renderShell } from "./testing/shellFixture";

const toolbarButton = (name: string) =>
  within(screen.getByRole("toolbar", { name: "Editor toolbar" })).getByRole("button", {
    name: new RegExp(`^${name}$`),
  });

afterEach(cleanup);

describe("the editor window", () => {
  it("starts with the logo, Open File and Load Project, and no transcript", async () => {
    renderShell();
    expect(screen.getByRole("img", { name: "Quillora" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Open File" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Load Project" })).toBeInTheDocument();
    expect(screen.getByText("No transcript yet")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole("status")).not.toBeInTheDocument());
  });

  it("enables the media panels with media open and AI Tools only with words", () => {
    const { services } = renderShell();
    const mediaButtons = ["Edit Zones", "Trim Silence", "Chapter Marks", "Bkg. Music", "Add Clips", "Export"];
    for (const name of mediaButtons) expect(toolbarButton(name)).toBeDisabled();
    for (const name of ["File", "Cut", "Mute", "Sound Gain", "Speed Adjust", "Settings", "Help"]) {
      expect(toolbarButton(name)).toBeEnabled();
    }
    act(() => services.editor.getState().loadVideo("/media/talk.mp4"));
    for (const name of mediaButtons) expect(toolbarButton(name)).toBeEnabled();
    expect(toolbarButton("AI Tools")).toBeDisabled();
    act(() => openTranscribedMedia(services, makeWords(["Hi", 0, 1])));
    expect(toolbarButton("AI Tools")).toBeEnabled();
  });

  it("gives each toolbar button its tooltip, or its label when it has none", () => {
    renderShell();
    expect(toolbarButton("Cut")).toHaveAttribute(
      "title",
      "Cut selected word range or mark in/out area — removes the segment from output",
    );
    expect(toolbarButton("Export")).toHaveAttribute("title", "Export");
    expect(screen.getByLabelText("Gain for new gain zones").closest("label")).toHaveAttribute(
      "title",
      "Volume adjustment in decibels for new gain zones — positive boosts, negative reduces",
    );
  });

  it("toggles a panel and replaces it with another", () => {
    const { services } = renderShell();
    act(() => services.editor.getState().loadVideo("/media/talk.mp4"));
    fireEvent.click(toolbarButton("Edit Zones"));
    expect(screen.getByRole("complementary", { name: "Zone Editor" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Zone Editor" })).toBeInTheDocument();
    fireEvent.click(toolbarButton("Export"));
    expect(screen.queryByRole("complementary", { name: "Zone Editor" })).not.toBeInTheDocument();
    expect(screen.getByRole("complementary", { name: "Export" })).toBeInTheDocument();
    fireEvent.click(toolbarButton("Export"));
    expect(screen.queryByRole("complementary")).not.toBeInTheDocument();
  });

  it("opens the File menu, closes it on a press outside, and offers Save only with words", () => {
    renderShell();
    fireEvent.click(toolbarButton("File"));
    const menu = screen.getByRole("menu", { name: "File" });
    expect(within(menu).getByRole("menuitem", { name: "Save" })).toBeDisabled();
    expect(within(menu).getByRole("menuitem", { name: "Save As" })).toBeDisabled();
    expect(within(menu).getByRole("menuitem", { name: "New Project" })).toHaveAttribute(
      "title",
      "Start a new empty project",
    );
    fireEvent.pointerDown(screen.getByText("No transcript yet"));
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("shows each File menu item's shortcut from the binding table and opens Export from it", () => {
    const fixture = createShellFixture();
    const { services } = renderShell(fixture);
    act(() => services.editor.getState().loadVideo("/media/talk.mp4"));
    fireEvent.click(toolbarButton("File"));
    const shortcutOf = (name: string) =>
      within(screen.getByRole("menuitem", { name })).queryByText(/\S/, { selector: "kbd" })?.textContent ??
      "";
    expect(
      ["New Project", "Open File", "Save", "Save As", "Export…", "Quit"].map((name) => shortcutOf(name)),
    ).toEqual(["", "Ctrl+O", "Ctrl+S", "", "Ctrl+E", "Ctrl+Q"]);

    fireEvent.click(screen.getByRole("menuitem", { name: "Export…" }));
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(screen.getByRole("complementary", { name: "Export" })).toBeInTheDocument();

    // A rebinding shows at the next opening.
    act(() => {
      services.settings.setItem(
        "quillora:keybindings",
        JSON.stringify([
          { id: "open-file", label: "Open File", keys: "Ctrl+Shift+ArrowUp", category: "file" },
        ]),
      );
    });
    fireEvent.click(toolbarButton("File"));
    expect(shortcutOf("Open File")).toBe("Ctrl+Shift+↑");
    expect(shortcutOf("Quit")).toBe("");
    expect(fixture.closeWindow).not.toHaveBeenCalled();
  });

  it("closes the File menu, turns the zone modes off and empties the selection on Escape", () => {
    const { services, container } = renderShell();
    fireEvent.click(toolbarButton("Cut"));
    fireEvent.click(toolbarButton("File"));
    expect(toolbarButton("Cut")).toHaveAttribute("aria-pressed", "true");
    // The mode shows over the transcript and the timeline too (their cursor).
    expect(container.querySelector(".main-area")).toHaveAttribute("data-zone-mode", "cut");
    act(() => services.editor.getState().setSelectedWordIndices([0]));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(services.editor.getState().selectedWordIndices).toEqual([]);
    expect(container.querySelector(".main-area")).not.toHaveAttribute("data-zone-mode");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(services.shell.getState().zoneModes).toEqual({
      cut: false,
      mute: false,
      gain: false,
      speed: false,
    });
  });

  it("names what is open in the window title, marked while it has unsaved changes", async () => {
    const { services, bridge } = renderShell();
    expect(document.title).toBe("Quillora");
    act(() => openTranscribedMedia(services, makeWords(["Hi", 0, 1], ["there", 1, 2])));
    expect(document.title).toBe("• talk.mp4 — Quillora");
    bridge.dialogAnswers.push("/projects/Interview.qprj");
    await act(() => services.session.save());
    await waitFor(() => expect(document.title).toBe("Interview — Quillora"));
    act(() => services.editor.getState().addCutRange(0, 1));
    await waitFor(() => expect(document.title).toBe("• Interview — Quillora"));
    act(() => services.editor.getState().undo());
    await waitFor(() => expect(document.title).toBe("Interview — Quillora"));
  });

  it("shows a note at the foot with Undo, which takes the change back and closes the note", () => {
    const { services } = renderShell();
    const undo = vi.fn();
    act(() => services.shell.getState().showNotice({ text: "Replaced “a” with “b”", undo }));
    const note = screen.getByText("Replaced “a” with “b”").closest("[role=status]") as HTMLElement;
    fireEvent.click(within(note).getByRole("button", { name: "Undo" }));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("Replaced “a” with “b”")).not.toBeInTheDocument();
  });

  it("heads the transcript with the project, the file name, the counts and the model", () => {
    const { services } = renderShell();
    act(() => {
      openTranscribedMedia(services, makeWords(["Hi", 0, 1], ["there", 1, 2]));
      services.editor.getState().addCutRange(0, 1);
      services.editor.getState().addSpeedRange(1, 2, 2);
      services.editor.getState().setTranscriptionModel("small.en");
      services.session.state.setState({ projectName: "Interview" });
    });
    expect(screen.getByText("Interview")).toBeInTheDocument();
    expect(screen.getByText("talk.mp4")).toBeInTheDocument();
    expect(screen.getByText("2 words · 1 cuts · 0 mutes · 0 gains · 1 speeds")).toBeInTheDocument();
    expect(screen.getByText("WHISPER SMALL.EN")).toBeInTheDocument();
  });

  it("reopens the last media after a reload and remembers the media that is open", async () => {
    const { services } = renderShell(
      createShellFixture({ windowStorage: { "quillora:lastMediaPath": "/media/before.mp4" } }),
    );
    await waitFor(() => expect(services.editor.getState().videoPath).toBe("/media/before.mp4"));
    expect(services.editor.getState().words).toEqual([]);
    act(() => services.editor.getState().loadVideo("/media/next.mp4"));
    expect(services.windowStorage.getItem("quillora:lastMediaPath")).toBe("/media/next.mp4");
    act(() => services.editor.getState().reset());
    expect(services.windowStorage.getItem("quillora:lastMediaPath")).toBeNull();
  });

  it("shows the disconnected bar while the processing service does not answer", async () => {
    const fixture = createShellFixture();
    fixture.health.ok = false;
    renderShell(fixture);
    expect(await screen.findByText("Backend disconnected — retrying...")).toBeInTheDocument();
  });
});

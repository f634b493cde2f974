import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { musicFilters } from "../../core/hostBridge";
import { renderPanel } from "../testing";
import { MusicPanel } from "./MusicPanel";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

type Shell = ReturnType<typeof renderPanel>;

function openMusicPanel(): Shell {
  const shell = renderPanel(<MusicPanel />);
  act(() => shell.services.editor.getState().loadVideo("/media/talk.mp4"));
  return shell;
}

async function loadMusic(shell: Shell, path: string | null) {
  shell.bridge.dialogAnswers.push(path);
  fireEvent.click(screen.getByRole("button", { name: "Load Music File" }));
  await waitFor(() => expect(shell.bridge.openFile).toHaveBeenCalled());
}

const music = (shell: Shell) => shell.services.editor.getState().backgroundMusic;

describe("background music panel", () => {
  it("loads the chosen file with the starting settings and shows its name", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, "/music/Calm Bed.mp3");
    expect(shell.bridge.openFile).toHaveBeenCalledWith({ filters: musicFilters });
    await screen.findByText("Calm Bed.mp3");
    expect(music(shell)).toEqual({
      path: "/music/Calm Bed.mp3",
      volumeDb: -10,
      duckingEnabled: true,
      duckingDb: 6,
      duckingAttackMs: 10,
      duckingReleaseMs: 200,
    });
    expect(screen.getByText("-10 dB")).toBeInTheDocument();
  });

  it("changes nothing when the dialog is cancelled", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, null);
    expect(music(shell)).toBeNull();
    expect(screen.getByRole("button", { name: "Load Music File" })).toBeInTheDocument();
  });

  it("writes each slider at once and shows its value with its unit", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, "/music/bed.mp3");
    await screen.findByText("bed.mp3");
    fireEvent.change(screen.getByRole("slider", { name: "Volume" }), { target: { value: "4" } });
    fireEvent.change(screen.getByRole("slider", { name: "Release" }), { target: { value: "350" } });
    expect(music(shell)).toMatchObject({ volumeDb: 4, duckingReleaseMs: 350 });
    expect(screen.getByText("4 dB")).toBeInTheDocument();
    expect(screen.getByText("350ms")).toBeInTheDocument();
  });

  it("makes one undo step of a slider drag", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, "/music/bed.mp3");
    await screen.findByText("bed.mp3");
    const volume = screen.getByRole("slider", { name: "Volume" });
    fireEvent.pointerDown(volume);
    for (const value of ["-8", "-5", "-2"]) fireEvent.change(volume, { target: { value } });
    fireEvent.pointerUp(window);
    fireEvent.change(volume, { target: { value: "3" } });
    act(() => shell.services.editor.getState().undo());
    expect(music(shell)?.volumeDb).toBe(-2);
    act(() => shell.services.editor.getState().undo());
    expect(music(shell)?.volumeDb).toBe(-10);
  });

  it("hides the ducking sliders while ducking is off and keeps their values", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, "/music/bed.mp3");
    await screen.findByText("bed.mp3");
    fireEvent.change(screen.getByRole("slider", { name: "Duck amount" }), { target: { value: "12" } });
    fireEvent.click(screen.getByRole("checkbox", { name: /Auto-ducking/ }));
    expect(screen.queryByRole("slider", { name: "Duck amount" })).not.toBeInTheDocument();
    expect(screen.queryByRole("slider", { name: "Attack" })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: /Auto-ducking/ }));
    expect(screen.getByRole("slider", { name: "Duck amount" })).toHaveValue("12");
  });

  it("starts from the loading values again after the music is removed", async () => {
    const shell = openMusicPanel();
    await loadMusic(shell, "/music/one.mp3");
    await screen.findByText("one.mp3");
    fireEvent.change(screen.getByRole("slider", { name: "Volume" }), { target: { value: "-20" } });
    fireEvent.click(screen.getByRole("button", { name: "Remove music" }));
    expect(music(shell)).toBeNull();
    await loadMusic(shell, "/music/two.mp3");
    await screen.findByText("two.mp3");
    expect(music(shell)).toMatchObject({ path: "/music/two.mp3", volumeDb: -10 });
  });

  it("reports a dialog that fails", async () => {
    const shell = openMusicPanel();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.bridge.openFile.mockRejectedValueOnce(new Error("portal gone"));
    fireEvent.click(screen.getByRole("button", { name: "Load Music File" }));
    await waitFor(() =>
      expect(shell.services.shell.getState().messages).toEqual(["Failed to open file: portal gone"]),
    );
  });
});

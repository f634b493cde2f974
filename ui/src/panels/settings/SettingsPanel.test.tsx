import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ModelInfo } from "../../core/hostBridge";
import { presetBindings, readKeybindings } from "../../actions/shortcuts";
import { KEYBINDINGS_KEY } from "../../core/keybindings";
import { ZONE_PREVIEW_PADDING_KEY } from "../../core/store/settingsStore";
import { deferred } from "../../shell/testing/fakeHostBridge";
import { createShellFixture, openTranscribedMedia, renderShell } from "../../shell/testing/shellFixture";
import { CONFIDENCE_THRESHOLD_KEY } from "../../shell/transcript";
import { giveElementsClientHeight } from "../../test/layout";
import { makeWords } from "../../test/words";
import { renderPanel } from "../testing";
import { ModelManager } from "./ModelManager";
import { ConfidenceThresholdSettings, PlaybackSettings } from "./PreferenceSettings";
import { ShortcutSettings } from "./ShortcutSettings";
import { SIDE_PANELS } from "../../shell/sidePanels";

giveElementsClientHeight(600);
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const stored = (shell: ReturnType<typeof renderPanel>, key: string) => shell.services.settings.getItem(key);

describe("preview margin and confidence threshold", () => {
  it.each([
    ["12", "10"],
    ["", "0"],
    ["2.5", "2.5"],
    ["x", "0"],
  ])("typing %j as the preview margin stores %s", (typed, kept) => {
    const shell = renderPanel(<PlaybackSettings />);
    fireEvent.change(screen.getByRole("spinbutton", { name: "Zone preview padding value" }), {
      target: { value: typed },
    });
    expect(stored(shell, ZONE_PREVIEW_PADDING_KEY)).toBe(kept);
    expect(shell.services.editor.getState().zonePreviewPaddingSeconds).toBe(Number(kept));
  });

  it("starts the threshold at 0 when none is stored and keeps typed values within 0 … 1", () => {
    const shell = renderPanel(<ConfidenceThresholdSettings />);
    expect(screen.getByRole("slider", { name: "Low-confidence threshold" })).toHaveValue("0");
    expect(screen.getByText("0.00")).toBeInTheDocument();
    const field = screen.getByRole("spinbutton", { name: "Low-confidence threshold value" });
    fireEvent.change(field, { target: { value: "1.5" } });
    expect(stored(shell, CONFIDENCE_THRESHOLD_KEY)).toBe("1");
    expect(screen.getByText("1.00")).toBeInTheDocument();
    fireEvent.change(field, { target: { value: "" } });
    expect(stored(shell, CONFIDENCE_THRESHOLD_KEY)).toBe("0");
  });

  it("underlines a low-confidence word in the transcript as soon as the threshold is set", () => {
    const shell = renderShell(createShellFixture({ panels: SIDE_PANELS }));
    const words = makeWords(["sure", 0, 0.5], ["maybe", 1, 1.5]).map((word, index) => ({
      ...word,
      confidence: index === 1 ? 0.55 : 0.95,
    }));
    act(() => {
      openTranscribedMedia(shell.services, words);
      shell.services.shell.getState().openPanel("settings");
    });
    const maybe = () => document.getElementById("word-1")!;
    expect(maybe()).not.toHaveClass("word--low-confidence");
    fireEvent.change(screen.getByRole("slider", { name: "Low-confidence threshold" }), {
      target: { value: "0.6" },
    });
    expect(maybe()).toHaveClass("word--low-confidence");
    expect(maybe().title).toContain("confidence: 55% ⚠️ Low confidence");
    expect(document.getElementById("word-0")).not.toHaveClass("word--low-confidence");
  });
});

describe("keyboard shortcuts", () => {
  const field = (label: string) => screen.getByRole("textbox", { name: `Shortcut for ${label}` });
  const keysOf = (shell: ReturnType<typeof renderPanel>, id: string) =>
    readKeybindings(shell.services.settings).find((binding) => binding.id === id)?.keys;

  it.each([
    [{ key: "A", shiftKey: true }, "Shift+A"],
    [{ key: " " }, "Space"],
    [{ key: "ArrowLeft" }, "ArrowLeft"],
    [{ key: "z", ctrlKey: true }, "Ctrl+Z"],
    [{ key: "Control", ctrlKey: true }, "Ctrl"],
    [{ key: "Shift", ctrlKey: true, shiftKey: true }, "Ctrl+Shift"],
    [{ key: "F5", altKey: true }, "Alt+F5"],
    [{ key: "Tab" }, "Tab"],
    [{ key: "Escape" }, "Escape"],
  ])("records %j as %s, swallowing the key and keeping the focus", (press, keys) => {
    const shell = renderPanel(<ShortcutSettings />);
    field("Mark In Point").focus();
    const notCancelled = fireEvent.keyDown(field("Mark In Point"), press);
    expect(notCancelled).toBe(false);
    expect(keysOf(shell, "mark-in")).toBe(keys);
    expect(field("Mark In Point")).toHaveValue(keys);
    expect(field("Mark In Point")).toHaveFocus();
  });

  it("keeps the window's Escape handling from seeing a captured press", () => {
    renderPanel(<ShortcutSettings />);
    const windowKeys = vi.fn();
    window.addEventListener("keydown", windowKeys);
    fireEvent.keyDown(field("Pause"), { key: "Escape" });
    window.removeEventListener("keydown", windowKeys);
    expect(windowKeys).not.toHaveBeenCalled();
  });

  it("warns about a key combination used twice until the binding is reset", () => {
    const shell = renderPanel(<ShortcutSettings />);
    fireEvent.keyDown(field("Pause"), { key: " " });
    expect(screen.getByRole("alert")).toHaveTextContent(
      '⚠️ "Space" is used by both "Play / Pause" and "Pause"',
    );
    fireEvent.click(screen.getByRole("button", { name: "Reset Pause to default" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(keysOf(shell, "pause")).toBe("K");
  });

  it("resets one binding to the Standard preset even after the Left-Hand preset", () => {
    const shell = renderPanel(<ShortcutSettings />);
    fireEvent.click(screen.getByRole("button", { name: "Left-Hand Preset" }));
    expect(field("Cut Selection")).toHaveValue("X");
    fireEvent.click(screen.getByRole("button", { name: "Reset Cut Selection to default" }));
    expect(keysOf(shell, "cut")).toBe("Delete");
    expect(keysOf(shell, "rewind")).toBe("Q");
    fireEvent.click(screen.getByRole("button", { name: "Standard Preset" }));
    expect(JSON.parse(stored(shell, KEYBINDINGS_KEY)!)).toEqual(presetBindings("standard"));
  });

  it("makes a changed shortcut work at once in the window", () => {
    const shell = renderShell(createShellFixture({ panels: SIDE_PANELS }));
    act(() => {
      openTranscribedMedia(shell.services, makeWords(["a", 0, 0.5]));
      shell.services.shell.getState().openPanel("settings");
    });
    fireEvent.keyDown(field("Mark In Point"), { key: "m" });
    field("Mark In Point").blur();
    fireEvent.keyDown(document.body, { key: "m" });
    expect(shell.services.editor.getState().markInTime).toBe(0);
    fireEvent.keyDown(document.body, { key: "i" });
    expect(shell.services.editor.getState().markInTime).toBe(0);
  });
});

describe("model manager", () => {
  const MODELS: ModelInfo[] = [
    {
      name: "base",
      path: "/hub/models--Systran--faster-whisper-base",
      size_bytes: 147_000_000,
      kind: "whisper",
    },
    { name: "tiny.gguf", path: "/data/models/tiny.gguf", size_bytes: 1536, kind: "llm" },
  ];

  function openModels(list: () => Promise<ModelInfo[]> = async () => MODELS.map((model) => ({ ...model }))) {
    const fixture = createShellFixture();
    fixture.bridge.listModels.mockImplementation(list);
    return renderPanel(<ModelManager />, fixture);
  }

  const row = (name: string) => screen.getByText(name).closest("li")!;
  const confirmDelete = async (name: string) => {
    fireEvent.click(screen.getByRole("button", { name: `Delete model ${name}` }));
    fireEvent.click(
      within(await screen.findByRole("dialog", { name: "Delete model?" })).getByRole("button", {
        name: "Delete",
      }),
    );
  };

  it("lists the models with size and kind, in the order received", async () => {
    const shell = openModels();
    expect(await screen.findByText("140.2 MB · Whisper")).toBeInTheDocument();
    expect(screen.getByText("1.5 KB · LLM")).toBeInTheDocument();
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "base140.2 MB · Whisper",
      "tiny.gguf1.5 KB · LLM",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(screen.getByRole("button", { name: "Refresh" })).toBeDisabled();
    await waitFor(() => expect(shell.bridge.listModels).toHaveBeenCalledTimes(2));
  });

  it("shows no models when listing fails", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    openModels(async () => {
      throw new Error("No app data directory: gone");
    });
    await waitFor(() => expect(screen.getByRole("button", { name: "Refresh" })).toBeEnabled());
    expect(screen.getByText("No downloaded models found.")).toBeInTheDocument();
  });

  it("deletes a model only after confirmation, and only one at a time", async () => {
    const shell = openModels();
    await screen.findByText("tiny.gguf");
    const deletion = deferred<void>();
    shell.bridge.deleteModel.mockReturnValueOnce(deletion.promise);

    fireEvent.click(screen.getByRole("button", { name: "Delete model base" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(shell.bridge.deleteModel).not.toHaveBeenCalled();

    await confirmDelete("base");
    expect(shell.bridge.deleteModel).toHaveBeenCalledWith(MODELS[0].path);
    expect(within(row("base")).getByRole("button")).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Delete model tiny.gguf" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();

    await act(async () => deletion.resolve());
    expect(screen.queryByText("base")).not.toBeInTheDocument();
    expect(shell.bridge.deleteModel).toHaveBeenCalledTimes(1);
  });

  it("keeps a model whose deletion fails", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const shell = openModels();
    await screen.findByText("base");
    shell.bridge.deleteModel.mockRejectedValueOnce(new Error("Failed to delete model: Permission denied"));
    await confirmDelete("base");
    await waitFor(() => expect(within(row("base")).getByRole("button")).toBeEnabled());
    expect(screen.getByText("base")).toBeInTheDocument();
  });

  it("names the built-in speech engine and how to turn on faster-whisper", async () => {
    const fixture = createShellFixture();
    fixture.service.routes.set("GET /speech/engine", () =>
      Response.json({
        engine: "pocketsphinx",
        languages: ["en"],
        uses_model_names: false,
        enable_hint: "Install faster-whisper into .venv.",
      }),
    );
    renderPanel(<ModelManager />, fixture);
    expect(await screen.findByText(/^Speech engine: pocketsphinx/)).toHaveTextContent(
      "Speech engine: pocketsphinx, the built-in recogniser (English only), in use because faster-whisper is not available here; the chosen model is not used",
    );
    expect(screen.getByText("Install faster-whisper into .venv.")).toBeInTheDocument();
  });
});

describe("settings panel", () => {
  it("opens from the toolbar with its sections in order", async () => {
    const shell = renderShell(createShellFixture({ panels: SIDE_PANELS }));
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    const panel = screen.getByRole("complementary", { name: "Settings" });
    expect(
      within(panel)
        .getAllByRole("heading", { level: 3 })
        .map((heading) => heading.textContent),
    ).toEqual([
      "Playback",
      "Low-Confidence Word Threshold",
      "Keyboard Shortcuts",
      "Default AI Provider",
      "Manage Models",
      "AI Settings",
    ]);
    await waitFor(() => expect(shell.bridge.listModels).toHaveBeenCalled());
  });
});

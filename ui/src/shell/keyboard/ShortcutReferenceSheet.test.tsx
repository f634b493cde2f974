import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyPreset, presetBindings } from "../../actions/shortcuts";
import { storeKeybindings } from "../../core/keybindings";
import { createMemorySettings, type SettingsStore } from "../../core/store/settingsStore";
import { storeWithMedia } from "../../test/editorFixture";
import { createShellServices } from "../shellServices";
import { createFakeHostBridge } from "../testing/fakeHostBridge";
import { installKeyboardHandler } from "./keyboardHandler";
import { closeReferenceSheet } from "./referenceSheetState";
import { ShortcutReferenceSheet } from "./ShortcutReferenceSheet";

let settings: SettingsStore;
let uninstall: () => void;

beforeEach(() => {
  settings = createMemorySettings();
  const services = createShellServices({
    editor: storeWithMedia(),
    bridge: createFakeHostBridge(),
    settings,
    windowStorage: createMemorySettings(),
  });
  uninstall = installKeyboardHandler({ actions: services.actions, settings, target: window });
});

afterEach(() => {
  cleanup();
  uninstall();
  act(() => closeReferenceSheet());
});

const pressQuestionMark = () =>
  act(() => {
    fireEvent.keyDown(window, { key: "?", shiftKey: true });
  });

describe("shortcut reference sheet", () => {
  it("opens on ? with Shift and closes on the next ?", () => {
    render(<ShortcutReferenceSheet settings={settings} />);
    expect(screen.queryByText("Keyboard Shortcuts")).not.toBeInTheDocument();
    pressQuestionMark();
    expect(screen.getByRole("dialog")).toHaveTextContent("Keyboard Shortcuts");
    expect(screen.getByText("Active preset: Standard Preset")).toBeInTheDocument();
    expect(screen.getByText("Customize in Settings • Press ? to close")).toBeInTheDocument();
    pressQuestionMark();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("lists the active bindings in order with keys, label and category", () => {
    applyPreset("left-hand", settings);
    render(<ShortcutReferenceSheet settings={settings} />);
    pressQuestionMark();
    const rows = screen.getAllByRole("row");
    expect(rows).toHaveLength(15);
    expect(rows[1]).toHaveTextContent(/^QRewind 5stransport$/);
    expect(screen.getByText("Active preset: Left-Hand Preset")).toBeInTheDocument();
  });

  it("names the Standard preset once one key of the Left-Hand preset changed", () => {
    storeKeybindings(
      presetBindings("left-hand").map((b) => (b.id === "pause" ? { ...b, keys: "G" } : b)),
      settings,
    );
    render(<ShortcutReferenceSheet settings={settings} />);
    pressQuestionMark();
    expect(screen.getByText("Active preset: Standard Preset")).toBeInTheDocument();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Close" }))],
    ["the backdrop", () => fireEvent.click(screen.getByRole("dialog").parentElement!)],
  ])("closes on %s", (_case, close) => {
    render(<ShortcutReferenceSheet settings={settings} />);
    pressQuestionMark();
    act(() => close());
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("stays open on a click inside the box", () => {
    render(<ShortcutReferenceSheet settings={settings} />);
    pressQuestionMark();
    fireEvent.click(screen.getByText("Keyboard Shortcuts"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { applyPreset, presetBindings } from "../../actions/shortcuts";
import { storeKeybindings } from "../../core/keybindings";
import type { SettingsStore } from "../../core/store/settingsStore";
import { ShellProvider } from "../ShellContext";
import type { ShellServices } from "../shellServices";
import { createShellFixture } from "../testing/shellFixture";
import { installKeyboardHandler } from "./keyboardHandler";
import { ShortcutReferenceSheet } from "./ShortcutReferenceSheet";

let services: ShellServices;
let settings: SettingsStore;
let uninstall: () => void;

beforeEach(() => {
  services = createShellFixture().services;
  settings = services.settings;
  uninstall = installKeyboardHandler({
    actions: services.actions,
    settings,
    shuttle: services.shuttle,
    target: window,
  });
});

afterEach(() => {
  cleanup();
  uninstall();
});

const renderSheet = () =>
  render(
    <ShellProvider value={services}>
      <ShortcutReferenceSheet />
    </ShellProvider>,
  );

const pressQuestionMark = () =>
  act(() => {
    fireEvent.keyDown(window, { key: "?", shiftKey: true });
  });

describe("shortcut reference sheet", () => {
  it("opens on ? with Shift and closes on the next ?", () => {
    renderSheet();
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
    renderSheet();
    pressQuestionMark();
    const rows = screen.getAllByRole("row");
    expect(rows).toHaveLength(17);
    expect(rows[1]).toHaveTextContent(/^QRewind 5sTransport$/);
    expect(screen.getByText("Active preset: Left-Hand Preset")).toBeInTheDocument();
  });

  it("writes key names and categories as a person reads them", () => {
    renderSheet();
    pressQuestionMark();
    const row = (label: string) => screen.getByText(label).closest("tr")!;
    expect(row("Rewind 5s")).toHaveTextContent(/^←Rewind 5sTransport$/);
    expect(row("Play / Pause")).toHaveTextContent(/^SpacePlay \/ PauseTransport$/);
    expect(row("Undo")).toHaveTextContent(/^Ctrl\+ZUndoEdit$/);
  });

  it("names the Standard preset once one key of the Left-Hand preset changed", () => {
    storeKeybindings(
      presetBindings("left-hand").map((b) => (b.id === "pause" ? { ...b, keys: "G" } : b)),
      settings,
    );
    renderSheet();
    pressQuestionMark();
    expect(screen.getByText("Active preset: Standard Preset")).toBeInTheDocument();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Close" }))],
    ["the backdrop", () => fireEvent.click(screen.getByRole("dialog").parentElement!)],
  ])("closes on %s", (_case, close) => {
    renderSheet();
    pressQuestionMark();
    act(() => close());
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("stays open on a click inside the box", () => {
    renderSheet();
    pressQuestionMark();
    fireEvent.click(screen.getByText("Keyboard Shortcuts"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});

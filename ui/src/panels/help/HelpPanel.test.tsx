import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SIDE_PANELS } from "../../shell/sidePanels";
import { createShellFixture, renderShell } from "../../shell/testing/shellFixture";

afterEach(cleanup);

describe("help panel", () => {
  it("opens from the toolbar, lists the standard shortcuts and its button toggles the reference", () => {
    renderShell(createShellFixture({ panels: SIDE_PANELS }));
    fireEvent.click(screen.getByRole("button", { name: "Help" }));
    const panel = screen.getByRole("complementary", { name: "Help" });
    expect(
      within(panel)
        .getAllByRole("heading", { level: 3 })
        .map((heading) => heading.textContent),
    ).toEqual([
      "Getting Started",
      "Cut / Mute / Sound Gain / Speed Adjust",
      "Waveform Timeline",
      "Transcript Editing",
      "Chapter Marks",
      "AI Tools",
      "Export",
      "Background Music + Add Clips",
      "Keyboard Shortcuts",
    ]);
    const lines = [...panel.querySelectorAll(".help-shortcuts__row")].map((row) =>
      [...row.children].map((cell) => cell.textContent),
    );
    expect(lines).toEqual([
      ["Space", "Play / Pause"],
      ["J K L", "Slow / Pause / Speed"],
      ["← →", "Skip 5s back / forward"],
      ["I / O", "Mark In / Out points"],
      ["Delete", "Cut selected / marked range"],
      ["Ctrl+Z", "Undo"],
      ["Ctrl+Shift+Z", "Redo"],
      ["Ctrl+O", "Open a file"],
      ["Ctrl+S", "Save project"],
      ["Ctrl+E", "Export"],
      ["Ctrl+F", "Find in transcript"],
      ["?", "Toggle cheatsheet"],
    ]);
    const reference = within(panel).getByRole("button", { name: "View full keyboard shortcut reference" });
    fireEvent.click(reference);
    expect(screen.getByText("Active preset: Standard Preset")).toBeInTheDocument();
    fireEvent.click(reference);
    expect(screen.queryByText("Active preset: Standard Preset")).not.toBeInTheDocument();
  });
});

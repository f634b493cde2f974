import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readSidebarWidth, readSplitRatio, stepSidebarWidth, stepSplitRatio } from "./layoutSettings";
import { createMemorySettings } from "../core/store/settingsStore";
import { createShellFixture, renderShell } from "./testing/shellFixture";

afterEach(cleanup);

describe("the stored layout sizes", () => {
  it.each([
    [undefined, 0.5],
    ["0", 0.5],
    ["wide", 0.5],
    ["0.3", 0.3],
    ["0.95", 0.95],
  ])("reads a split ratio of %j as %d", (stored, ratio) => {
    const settings = createMemorySettings(stored === undefined ? {} : { "quillora:splitRatio": stored });
    expect(readSplitRatio(settings)).toBe(ratio);
  });

  it.each([
    [undefined, 320],
    ["0", 320],
    ["abc", 320],
    ["450", 450],
  ])("reads a side panel width of %j as %d", (stored, width) => {
    const settings = createMemorySettings(stored === undefined ? {} : { "quillora:sidebarWidth": stored });
    expect(readSidebarWidth(settings)).toBe(width);
  });

  it("steps the sizes from the keyboard within their limits", () => {
    expect(stepSplitRatio(0.5, 1)).toBeCloseTo(0.52);
    expect(stepSplitRatio(0.16, -1)).toBe(0.15);
    expect(stepSplitRatio(0.95, -1)).toBe(0.85);
    expect(stepSidebarWidth(300, -1)).toBe(294);
    expect(stepSidebarWidth(183, -1)).toBe(180);
    expect(stepSidebarWidth(590, 1)).toBe(600);
  });
});

describe("the dividers", () => {
  function mockRect(element: Element, left: number, width: number) {
    element.getBoundingClientRect = () =>
      ({ left, width, right: left + width, top: 0, bottom: 500, height: 500, x: left, y: 0 }) as DOMRect;
  }

  it("start the media pane at half the width for a stored 0 and stop a drag at 0.15", () => {
    const fixture = createShellFixture({ settings: { "quillora:splitRatio": "0" } });
    const { container } = renderShell(fixture);
    const media = screen.getByRole("region", { name: "Media" });
    expect(media.style.width).toBe("50%");
    mockRect(container.querySelector(".upper-area")!, 100, 1000);
    const divider = screen.getAllByRole("separator", { name: "Resize panel" })[0];
    expect(divider).toHaveAttribute("title", "Drag to resize");
    fireEvent.pointerDown(divider, { button: 0, clientX: 600 });
    fireEvent.pointerMove(divider, { clientX: 400 });
    expect(media.style.width).toBe("30%");
    fireEvent.pointerMove(divider, { clientX: 0 });
    expect(media.style.width).toBe("15%");
    expect(fixture.services.settings.getItem("quillora:splitRatio")).toBe("0.15");
    fireEvent.pointerUp(divider);
    fireEvent.pointerMove(divider, { clientX: 900 });
    expect(media.style.width).toBe("15%");
    fireEvent.keyDown(divider, { key: "ArrowRight" });
    expect(media.style.width).toBe("17%");
    expect(fixture.services.settings.getItem("quillora:splitRatio")).toBe("0.15");
  });

  it("step the panes with the arrow keys without also seeking the media", () => {
    const fixture = createShellFixture();
    renderShell(fixture);
    const media = {
      currentTime: 10,
      duration: 60,
      paused: true,
      playbackRate: 1,
      play: vi.fn(),
      pause: vi.fn(),
    };
    act(() => fixture.services.editor.getState().loadVideo("/media/talk.mp4"));
    // In place of the page's video element, which jsdom cannot play.
    act(() => fixture.services.player.attach(media as unknown as HTMLVideoElement));
    const divider = screen.getAllByRole("separator", { name: "Resize panel" })[0];
    divider.focus();
    fireEvent.keyDown(divider, { key: "ArrowRight" });
    expect(screen.getByRole("region", { name: "Media" }).style.width).toBe("52%");
    expect(media.currentTime).toBe(10);
    fireEvent.keyDown(document.body, { key: "ArrowRight" });
    expect(media.currentTime).toBe(15);
  });

  it("size the side panel from the main area's right edge and store it", () => {
    const fixture = createShellFixture();
    const { container } = renderShell(fixture);
    act(() => fixture.services.shell.getState().openPanel("help"));
    const panel = screen.getByRole("complementary", { name: "Help" });
    expect(panel.style.width).toBe("320px");
    mockRect(container.querySelector(".main-area")!, 0, 1400);
    const divider = screen.getAllByRole("separator", { name: "Resize panel" })[1];
    fireEvent.pointerDown(divider, { button: 0, clientX: 1080 });
    fireEvent.pointerMove(divider, { clientX: 1000 });
    expect(panel.style.width).toBe("400px");
    fireEvent.pointerMove(divider, { clientX: 100 });
    expect(panel.style.width).toBe("600px");
    expect(fixture.services.settings.getItem("quillora:sidebarWidth")).toBe("600");
    fireEvent.keyDown(divider, { key: "ArrowUp" });
    expect(panel.style.width).toBe("588px");
  });
});

import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createShellFixture, openTranscribedMedia, renderShell } from "../../shell/testing/shellFixture";
import { makeWords } from "../../test/words";
import { ZoneEditorPanel } from "./ZoneEditorPanel";

afterEach(cleanup);

const WORDS = makeWords(["one", 1, 1.5], ["two", 2, 2.5], ["three", 3, 3.5]);

function setup({ zones = true } = {}) {
  const shell = renderShell(createShellFixture({ panels: { zones: ZoneEditorPanel } }));
  const editor = () => shell.services.editor.getState();
  act(() => {
    openTranscribedMedia(shell.services, WORDS, 100);
    if (zones) {
      editor().addCutRange(1, 2);
      editor().addMuteRange(3, 4);
      editor().addGainRange(5, 6, 3);
      editor().addSpeedRange(65.37, 70, 1.5);
    }
  });
  fireEvent.click(screen.getByRole("button", { name: /^Edit Zones$/ }));
  const panel = screen.getByRole("complementary", { name: "Zone Editor" });
  return { ...shell, editor, panel, inPanel: within(panel) };
}

const row = (panel: HTMLElement, id: string) => panel.querySelector<HTMLElement>(`[data-zone-id='${id}']`)!;
const confirmBox = () => screen.getByRole("dialog", { name: "Delete this zone?" });

describe("the zone editor's list", () => {
  it("shows each kind's section with its rows, and only the filtered kind", () => {
    const { inPanel } = setup();
    expect(inPanel.getByText("Manage all timeline zones (4 total)")).toBeInTheDocument();
    const headings = inPanel.getAllByRole("heading", { level: 3 }).map((h) => h.textContent);
    expect(headings).toEqual(["Cut Zones (1)", "Mute Zones (1)", "Sound Gain (1)", "Speed Adjust (1)"]);
    expect(inPanel.getByText("1.0s - 2.0s")).toBeInTheDocument();
    expect(inPanel.getByText("+3.0 dB")).toBeInTheDocument();
    expect(inPanel.getByText("1:05.3 - 1:10.0")).toBeInTheDocument();
    expect(inPanel.getByText("1.50x")).toBeInTheDocument();

    fireEvent.click(inPanel.getByRole("button", { name: "Mute" }));
    expect(inPanel.getAllByRole("heading", { level: 3 }).map((h) => h.textContent)).toEqual([
      "Mute Zones (1)",
    ]);
    expect(inPanel.getByText("Manage all timeline zones (4 total)")).toBeInTheDocument();
    expect(inPanel.getByRole("button", { name: "Mute" })).toHaveAttribute("title", "Show only Mute zones");
  });

  it("leaves the list empty for a kind without zones and says so only without any zones", () => {
    const { inPanel, editor } = setup();
    act(() => editor().removeGainRange(editor().gainRanges[0].id));
    fireEvent.click(inPanel.getByRole("button", { name: "Gain" }));
    expect(inPanel.queryAllByRole("heading", { level: 3 })).toEqual([]);
    expect(inPanel.queryByText(/No zones yet/)).not.toBeInTheDocument();
    expect(inPanel.queryByLabelText("Global gain")).not.toBeInTheDocument();

    cleanup();
    const empty = setup({ zones: false });
    expect(
      empty.inPanel.getByText("No zones yet. Create zones from the toolbar or by highlighting words."),
    ).toBeInTheDocument();
  });
});

describe("the zone editor's values", () => {
  const stored = {
    globalGain: (s: State) => s.globalGainDb,
    zoneGain: (s: State) => s.gainRanges[0].gainDb,
    zoneSpeed: (s: State) => s.speedRanges[0].speed,
    margin: (s: State) => s.zonePreviewPaddingSeconds,
  };
  it.each([
    ["Global gain in decibels", "30", "globalGain", 24],
    ["Global gain in decibels", "", "globalGain", 0],
    ["Zone gain", "", "zoneGain", 0],
    ["Zone gain", "-40", "zoneGain", -40],
    ["Zone speed", "", "zoneSpeed", 1],
    ["Zone speed", "8", "zoneSpeed", 4],
    ["Preview margin in seconds", "2.5", "margin", 2.5],
    ["Preview margin in seconds", "x", "margin", 0],
  ] as const)("typing into %s %j stores %s %s", (field, text, key, value) => {
    const { inPanel, editor } = setup();
    fireEvent.change(inPanel.getByLabelText(field), { target: { value: text } });
    expect(stored[key](editor())).toBe(value);
  });

  it("sets the global gain from its slider, a whole drag as one undo step", () => {
    const { inPanel, editor } = setup();
    const slider = inPanel.getByLabelText("Global gain");
    fireEvent.pointerDown(slider);
    fireEvent.change(slider, { target: { value: "-2" } });
    fireEvent.change(slider, { target: { value: "-6.5" } });
    fireEvent.pointerUp(window);
    expect(editor().globalGainDb).toBe(-6.5);
    act(() => editor().undo());
    expect(editor().globalGainDb).toBe(0);
    expect(editor().speedRanges).toHaveLength(1);
  });

  it("names the margin in the preview tooltip", () => {
    const { inPanel } = setup();
    expect(inPanel.getAllByRole("button", { name: "Preview zone" })[0]).toHaveAttribute(
      "title",
      "Play 1.00s before and after zone",
    );
  });
});

type State = ReturnType<ReturnType<typeof renderShell>["services"]["editor"]["getState"]>;

describe("deleting a zone", () => {
  it("asks first and removes the zone only on yes", () => {
    const { inPanel, editor } = setup();
    const gainId = editor().gainRanges[0].id;
    fireEvent.click(inPanel.getByRole("button", { name: "Delete gain zone" }));
    fireEvent.click(within(confirmBox()).getByRole("button", { name: "No" }));
    expect(editor().gainRanges).toHaveLength(1);
    fireEvent.click(inPanel.getByRole("button", { name: "Delete gain zone" }));
    fireEvent.click(within(confirmBox()).getByRole("button", { name: "Yes" }));
    expect(editor().gainRanges).toEqual([]);
    expect(row(document.body, gainId)).toBeNull();
  });

  it("asks with Delete for the selected zone, and the shortcut still cuts the selected words", () => {
    const { panel, editor } = setup();
    act(() => editor().setSelectedWordIndices([1]));
    fireEvent.click(row(panel, editor().muteRanges[0].id));
    expect(row(panel, editor().muteRanges[0].id)).toHaveAttribute("aria-selected", "true");
    const press = fireEvent.keyDown(document.body, { key: "Delete" });
    expect(press).toBe(false);
    expect(editor().cutRanges.map((cut) => [cut.start, cut.end])).toEqual([
      [1, 2],
      [2, 2.5],
    ]);
    fireEvent.click(within(confirmBox()).getByRole("button", { name: "Yes" }));
    expect(editor().muteRanges).toEqual([]);
    fireEvent.keyDown(document.body, { key: "Backspace" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it.each([
    ["Escape clears the selection", (s: State) => s.clearMarkRange(), true],
    [
      "a zone deleted elsewhere is no longer selected",
      (s: State) => s.removeCutRange(s.cutRanges[0].id),
      false,
    ],
  ])("does nothing on Delete once %s", (_case, change, pressEscape) => {
    const { panel, editor } = setup();
    fireEvent.click(row(panel, editor().cutRanges[0].id));
    if (pressEscape) fireEvent.keyDown(document.body, { key: "Escape" });
    act(() => change(editor()));
    fireEvent.keyDown(document.body, { key: "Backspace" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("drops the question when its zone is deleted elsewhere, and Delete asks again for another", () => {
    const { panel, editor } = setup();
    fireEvent.click(row(panel, editor().cutRanges[0].id));
    fireEvent.keyDown(document.body, { key: "Delete" });
    act(() => editor().removeCutRange(editor().cutRanges[0].id));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    fireEvent.click(row(panel, editor().muteRanges[0].id));
    fireEvent.keyDown(document.body, { key: "Backspace" });
    expect(confirmBox()).toHaveTextContent("Mute zone 3.0s - 4.0s");
  });

  it("leaves keys typed into a field alone", () => {
    const { panel, inPanel, editor } = setup();
    fireEvent.click(row(panel, editor().gainRanges[0].id));
    fireEvent.keyDown(inPanel.getByLabelText("Zone gain"), { key: "Backspace" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});

describe("previewing a zone", () => {
  it("plays from the margin before the zone, not before 0", () => {
    const { inPanel, container, editor } = setup();
    const video = container.querySelector("video")!;
    const play = vi.spyOn(video, "play").mockResolvedValue(undefined);
    let position = 9;
    Object.defineProperty(video, "currentTime", { get: () => position, set: (v: number) => (position = v) });
    fireEvent.click(inPanel.getAllByRole("button", { name: "Preview zone" })[0]);
    expect(position).toBe(0);
    expect(editor().currentTime).toBe(0);
    expect(play).toHaveBeenCalledOnce();
  });
});

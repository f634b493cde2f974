import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { clipFilters } from "../../core/hostBridge";
import { renderPanel } from "../testing";
import { AppendClipsPanel } from "./AppendClipsPanel";
import { dropSide, positionAfterDrop } from "./clipDrag";

afterEach(cleanup);

function openClipsPanel(paths: string[] = [], { media = true } = {}) {
  const shell = renderPanel(<AppendClipsPanel />);
  act(() => {
    const editor = shell.services.editor.getState();
    if (media) editor.loadVideo("/media/talk.mp4");
    for (const path of paths) shell.services.editor.getState().addAdditionalClip(path);
  });
  return shell;
}

const rows = () => within(screen.getByRole("list", { name: "Appended clips" })).getAllByRole("listitem");
const rowTexts = () => rows().map((row) => row.textContent);
/** jsdom has no DragEvent, so pointer positions travel on mouse events of the drag types. */
const dragAt = (type: "dragover" | "drop", row: HTMLElement, clientY: number) =>
  fireEvent(row, new MouseEvent(type, { bubbles: true, cancelable: true, clientY }));
const rowButton = (index: number, name: string) => within(rows()[index]).getByRole("button", { name });

describe("appended clips panel", () => {
  it("appends the chosen files, the same one twice if asked", async () => {
    const shell = openClipsPanel();
    expect(screen.getByText("No additional clips loaded")).toBeInTheDocument();
    shell.bridge.dialogAnswers.push("/clips/intro.mp4", "/clips/intro.mp4");
    fireEvent.click(screen.getByRole("button", { name: "Add Clip" }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Add Clip" }));
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(shell.bridge.openFile).toHaveBeenCalledWith({ filters: clipFilters });
    expect(rowTexts()).toEqual(["intro.mp4#1", "intro.mp4#2"]);
  });

  it("offers Add Clip only while a main recording is open", () => {
    openClipsPanel([], { media: false });
    expect(screen.getByRole("button", { name: "Add Clip" })).toBeDisabled();
  });

  it("moves clips with the arrow buttons, never past either end", () => {
    const shell = openClipsPanel(["/c/a.mp4", "/c/b.mp4", "/c/c.mp4"]);
    expect(rowButton(0, "Move up")).toBeDisabled();
    expect(rowButton(2, "Move down")).toBeDisabled();
    fireEvent.click(rowButton(0, "Move down"));
    expect(rowTexts()).toEqual(["b.mp4#1", "a.mp4#2", "c.mp4#3"]);
    fireEvent.click(rowButton(2, "Move up"));
    expect(rowTexts()).toEqual(["b.mp4#1", "c.mp4#2", "a.mp4#3"]);
    fireEvent.click(rowButton(0, "Remove clip"));
    expect(shell.services.editor.getState().additionalClips.map((clip) => clip.label)).toEqual([
      "c.mp4",
      "a.mp4",
    ]);
  });

  it("moves a dragged row to where it is dropped, as one undo step", () => {
    const shell = openClipsPanel(["/c/a.mp4", "/c/b.mp4", "/c/c.mp4"]);
    // jsdom lays nothing out: every row is 40 px high at the top of the page.
    for (const row of rows()) row.getBoundingClientRect = () => ({ top: 0, height: 40 }) as DOMRect;
    fireEvent.dragStart(rows()[0]);
    dragAt("dragover", rows()[2], 30);
    expect(rows()[2]).toHaveClass("clip-row--drop-after");
    dragAt("drop", rows()[2], 30);
    expect(rowTexts()).toEqual(["b.mp4#1", "c.mp4#2", "a.mp4#3"]);

    fireEvent.dragStart(rows()[2]);
    dragAt("drop", rows()[1], 5);
    expect(rowTexts()).toEqual(["b.mp4#1", "a.mp4#2", "c.mp4#3"]);
    act(() => shell.services.editor.getState().undo());
    expect(rowTexts()).toEqual(["b.mp4#1", "c.mp4#2", "a.mp4#3"]);
  });
});

describe("drop position", () => {
  it.each([
    [0, 2, "after", 2],
    [0, 2, "before", 1],
    [2, 0, "before", 0],
    [2, 0, "after", 1],
    [1, 1, "before", 1],
    [1, 0, "after", 1],
  ] as const)("a clip from %s dropped %s row %s lands at %s", (from, over, side, to) => {
    expect(positionAfterDrop(from, over, side)).toBe(to);
  });

  it("takes the upper half of a row as before it", () => {
    expect(dropSide(119, 100, 40)).toBe("before");
    expect(dropSide(120, 100, 40)).toBe("after");
  });
});

import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createShellFixture, openTranscribedMedia, renderShell } from "../../shell/testing/shellFixture";
import { makeWords } from "../../test/words";
import { MarkersPanel } from "./MarkersPanel";

afterEach(cleanup);

const writeText = vi.fn(async (_text: string) => {});
beforeEach(() => {
  writeText.mockReset();
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});

/** Words every 10 s from 0 to 4000 s, so nothing is removed until a cut is made. */
const WORDS = makeWords(
  ...Array.from({ length: 401 }, (_, i): [string, number, number] => [`w${i}`, i * 10, i * 10 + 10]),
);

function setup() {
  const shell = renderShell(createShellFixture({ panels: { markers: MarkersPanel } }));
  const editor = () => shell.services.editor.getState();
  act(() => openTranscribedMedia(shell.services, WORDS, 4010));
  fireEvent.click(screen.getByRole("button", { name: /^Chapter Marks$/ }));
  const panel = within(screen.getByRole("complementary", { name: "Chapter Marks" }));
  const addAt = (time: number, label = "") => {
    act(() => editor().setCurrentTime(time));
    fireEvent.change(panel.getByLabelText("New marker label"), { target: { value: label } });
    fireEvent.click(panel.getByRole("button", { name: "Add" }));
  };
  const rows = () =>
    within(panel.getByRole("list", { name: "Markers" }))
      .getAllByRole("listitem")
      .map((row) => row.textContent);
  return { ...shell, editor, panel, addAt, rows };
}

describe("adding markers", () => {
  it("adds at the playhead with the typed label and chosen colour, then empties the field", () => {
    const { editor, panel, addAt, rows } = setup();
    expect(panel.getByText(/^No markers yet\./)).toBeInTheDocument();
    act(() => editor().setCurrentTime(12.345));
    expect(panel.getByLabelText("New marker label")).toHaveAttribute("placeholder", "12.35s");
    fireEvent.click(panel.getByRole("radio", { name: "Pink" }));
    addAt(12.345);
    addAt(5, "  Intro ");
    expect(editor().timelineMarkers).toMatchObject([
      { time: 5, label: "  Intro ", color: "#ec4899" },
      { time: 12.345, label: "Marker", color: "#ec4899" },
    ]);
    expect(rows()).toEqual(["5.00s  Intro ", "12.35sMarker"]);
    expect(panel.getByLabelText("New marker label")).toHaveValue("");
    expect(panel.getByRole("radio", { name: "Pink" })).toHaveAttribute("aria-checked", "true");
  });

  it("adds nothing beyond the media's end", () => {
    const { editor, addAt } = setup();
    addAt(5000, "Late");
    expect(editor().timelineMarkers).toEqual([]);
  });
});

describe("editing and deleting markers", () => {
  it.each([
    ["stores a confirmed label trimmed", "  Topic  ", "confirm", "Topic"],
    ["keeps the old label for a blank one", "   ", "confirm", "Marker"],
    ["keeps the old label on cancel", "Other", "cancel", "Marker"],
  ])("%s", (_case, text, how, label) => {
    const { editor, panel, addAt } = setup();
    addAt(3);
    fireEvent.click(panel.getByRole("button", { name: "Edit marker Marker" }));
    const field = panel.getByLabelText("Marker label");
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: text } });
    fireEvent.click(panel.getByRole("button", { name: how === "confirm" ? "Save label" : "Cancel editing" }));
    expect(editor().timelineMarkers[0].label).toBe(label);
    expect(panel.queryByLabelText("Marker label")).not.toBeInTheDocument();
  });

  it("deletes a marker only after yes", () => {
    const { editor, panel, addAt } = setup();
    addAt(3, "Intro");
    fireEvent.click(panel.getByRole("button", { name: "Delete marker Intro" }));
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "Delete this marker?" })).getByRole("button", { name: "No" }),
    );
    expect(editor().timelineMarkers).toHaveLength(1);
    fireEvent.click(panel.getByRole("button", { name: "Delete marker Intro" }));
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "Delete this marker?" })).getByRole("button", {
        name: "Yes",
      }),
    );
    expect(editor().timelineMarkers).toEqual([]);
  });
});

describe("the chapter list", () => {
  it("is absent without markers and lists the start times and labels when expanded", () => {
    const { panel, addAt } = setup();
    expect(panel.queryByRole("button", { name: /Chapters/ })).not.toBeInTheDocument();
    addAt(0, "Intro");
    addAt(75.9, "Topic");
    const toggle = panel.getByRole("button", { name: "▶ Chapters (2)" });
    expect(panel.queryByRole("button", { name: "Copy as YouTube timestamps" })).not.toBeInTheDocument();
    fireEvent.click(toggle);
    expect(panel.getByRole("button", { name: "▼ Chapters (2)" })).toBeInTheDocument();
    const labels = within(panel.getByRole("region", { name: "Chapters" })).getAllByRole("listitem");
    expect(labels.map((item) => item.textContent)).toEqual(["00:00Intro", "01:15Topic"]);
  });

  it("says how many chapters were copied, for a moment", async () => {
    vi.useFakeTimers();
    try {
      const { panel, addAt } = setup();
      addAt(0, "Intro");
      addAt(75.9, "Topic");
      addAt(3723.2, "Outro");
      fireEvent.click(panel.getByRole("button", { name: /Chapters \(3\)/ }));
      expect(panel.getByRole("status")).toHaveTextContent(/^$/);
      await act(async () =>
        fireEvent.click(panel.getByRole("button", { name: "Copy as YouTube timestamps" })),
      );
      expect(panel.getByRole("status")).toHaveTextContent("Copied 3 chapters");
      act(() => vi.advanceTimersByTime(3000));
      expect(panel.getByRole("status")).toHaveTextContent(/^$/);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["copies source times when nothing is cut", [], "00:00 Intro\n01:15 Topic\n1:02:03 Outro"],
    [
      "copies the times of the edited output after cuts",
      [[30, 45]],
      "00:00 Intro\n01:00 Topic\n1:01:48 Outro",
    ],
    [
      "gives a marker inside a cut the time where the output resumes",
      [[70, 90]],
      "00:00 Intro\n01:10 Topic\n1:01:43 Outro",
    ],
  ])("%s", async (_case, cuts, text) => {
    const { editor, panel, addAt } = setup();
    addAt(0, "Intro");
    addAt(75.9, "Topic");
    addAt(3723.2, "Outro");
    act(() => cuts.forEach(([start, end]) => editor().addCutRange(start, end)));
    fireEvent.click(panel.getByRole("button", { name: /Chapters \(3\)/ }));
    const copy = panel.getByRole("button", { name: "Copy as YouTube timestamps" });
    expect(copy).toHaveAttribute("title", "Copy chapter timestamps to clipboard in YouTube format");
    await act(async () => fireEvent.click(copy));
    expect(writeText).toHaveBeenCalledWith(text);
    expect(panel.getByText("75.90s")).toBeInTheDocument();
  });

  it("ignores a clipboard that refuses the text", async () => {
    const { panel, addAt } = setup();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    writeText.mockRejectedValueOnce(new Error("denied"));
    addAt(1, "Intro");
    fireEvent.click(panel.getByRole("button", { name: /Chapters/ }));
    await act(async () => fireEvent.click(panel.getByRole("button", { name: "Copy as YouTube timestamps" })));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(panel.getByRole("status")).toHaveTextContent(/^$/);
  });
});

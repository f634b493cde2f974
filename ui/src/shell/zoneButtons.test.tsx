import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { makeWords } from "../test/words";
import { openTranscribedMedia, renderShell } from "./testing/shellFixture";

afterEach(cleanup);

const press = (name: string) =>
  fireEvent.click(
    within(screen.getByRole("toolbar", { name: "Editor toolbar" })).getByRole("button", {
      name: new RegExp(`^${name}$`),
    }),
  );

/** Words w0..w11, each a second long from 1 s on. */
const WORDS = makeWords(
  ...Array.from({ length: 12 }, (_, i): [string, number, number] => [`w${i}`, i + 1, i + 1.5]),
);

function setup() {
  const shell = renderShell();
  act(() => openTranscribedMedia(shell.services, WORDS, 30));
  return {
    ...shell,
    editor: () => shell.services.editor.getState(),
    view: () => shell.services.shell.getState(),
  };
}

describe("the zone buttons", () => {
  it("cut the marked range in either order, open the zone editor and clear the marks", () => {
    const { editor, view } = setup();
    act(() => {
      editor().setMarkInTime(12);
      editor().setMarkOutTime(10);
    });
    press("Cut");
    expect(editor().cutRanges).toMatchObject([{ start: 10, end: 12 }]);
    expect(view().activePanel).toBe("zones");
    expect([editor().markInTime, editor().markOutTime]).toEqual([null, null]);
  });

  it("add nothing for marks closer than 10 ms but still clear them", () => {
    const { editor, view } = setup();
    act(() => {
      editor().setMarkInTime(10);
      editor().setMarkOutTime(10.005);
    });
    press("Cut");
    expect(editor().cutRanges).toEqual([]);
    expect(view().activePanel).toBeNull();
    expect([editor().markInTime, editor().markOutTime]).toEqual([null, null]);
  });

  it("mute from the first to the last selected word and empty the selection", () => {
    const { editor, view } = setup();
    act(() => editor().setSelectedWordIndices([9, 4]));
    press("Mute");
    expect(editor().muteRanges).toMatchObject([{ start: 5, end: 10.5 }]);
    expect(editor().selectedWordIndices).toEqual([]);
    expect(view().activePanel).toBeNull();
  });

  it("give new gain and speed zones the toolbar's values", () => {
    const { editor } = setup();
    act(() => editor().setSelectedWordIndices([0]));
    fireEvent.change(screen.getByLabelText("Gain for new gain zones"), { target: { value: "-6" } });
    fireEvent.change(screen.getByLabelText("Speed for new speed zones"), { target: { value: "2" } });
    press("Sound Gain");
    act(() => editor().setSelectedWordIndices([0]));
    press("Speed Adjust");
    expect(editor().gainRanges).toMatchObject([{ start: 1, end: 1.5, gainDb: -6 }]);
    expect(editor().speedRanges).toMatchObject([{ start: 1, end: 1.5, speed: 2 }]);
  });

  it("switch their mode without marks or selection, one mode at a time", () => {
    const { view } = setup();
    press("Cut");
    expect(view().zoneModes).toEqual({ cut: true, mute: false, gain: false, speed: false });
    press("Cut");
    expect(view().zoneModes.cut).toBe(false);
    press("Cut");
    press("Mute");
    expect(view().zoneModes).toEqual({ cut: false, mute: true, gain: false, speed: false });
  });
});

describe("the toolbar's number fields", () => {
  it.each([
    ["Gain for new gain zones", "30", 24],
    ["Gain for new gain zones", "-30", -24],
    ["Gain for new gain zones", "", 0],
    ["Gain for new gain zones", "4.5", 4.5],
    ["Speed for new speed zones", "0", 1],
    ["Speed for new speed zones", "0.1", 0.25],
    ["Speed for new speed zones", "9", 4],
    ["Speed for new speed zones", "", 1],
  ])("%s: typing %j gives %d", (label, typed, value) => {
    const { services } = renderShell();
    const field = screen.getByLabelText(label);
    fireEvent.change(field, { target: { value: typed } });
    const state = services.shell.getState();
    expect(label.startsWith("Gain") ? state.newGainDb : state.newSpeed).toBe(value);
    fireEvent.blur(field);
    expect(field).toHaveValue(value);
  });
});

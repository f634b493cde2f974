import { afterEach, describe, expect, it, vi } from "vitest";
import { presetBindings } from "../../actions/shortcuts";
import { KEYBINDINGS_KEY, storeKeybindings } from "../../core/keybindings";
import { createMemorySettings, type SettingsStore } from "../../core/store/settingsStore";
import { storeWithMedia } from "../../test/editorFixture";
import { makeWords } from "../../test/words";
import type { EditorStore } from "../../core/editorStore";
import { createShellServices } from "../shellServices";
import { createFakeHostBridge } from "../testing/fakeHostBridge";
import { installKeyboardHandler } from "./keyboardHandler";
import type { Shuttle } from "../../actions/shuttle";

/** The parts of a media element the shortcuts use. */
class FakeMedia {
  currentTime = 0;
  duration = 60;
  playbackRate = 1;
  paused = true;
  play = vi.fn(() => {
    this.paused = false;
    return Promise.resolve();
  });
  pause = vi.fn(() => {
    this.paused = true;
  });
}

const WORDS = makeWords(
  ["w0", 0, 0.5],
  ["w1", 1, 1.5],
  ["w2", 2, 2.5],
  ["w3", 3, 3.5],
  ["w4", 4, 4.5],
  ["w5", 5, 5.5],
  ["w6", 6, 6.5],
);

interface Harness {
  store: EditorStore;
  media: FakeMedia;
  settings: SettingsStore;
  shuttle: Shuttle;
  /** How often each action that leaves the shortcuts' reach ran. */
  deps: { save: () => number; toggleExport: () => number; openFind: () => number; toggleHelp: () => number };
  key(key: string, mods?: KeyboardEventInit, target?: EventTarget): KeyboardEvent;
}

let uninstall: (() => void) | null = null;
const stops: Array<() => void> = [];

function setup({ media = true, duration = 20 } = {}): Harness {
  const store = storeWithMedia({ words: WORDS, duration });
  const fake = new FakeMedia();
  const settings = createMemorySettings();
  const services = createShellServices({
    editor: store,
    bridge: createFakeHostBridge(),
    settings,
    windowStorage: createMemorySettings(),
  });
  if (media) services.player.attach(fake as unknown as HTMLVideoElement);
  const save = vi.spyOn(services.flows, "keyboardSave").mockResolvedValue();
  const openFind = vi.fn();
  let exportToggles = 0;
  let helpToggles = 0;
  stops.push(
    services.find.register(openFind),
    services.shell.subscribe((state, previous) => {
      if ((state.activePanel === "export") !== (previous.activePanel === "export")) exportToggles++;
      if (state.referenceSheetOpen !== previous.referenceSheetOpen) helpToggles++;
    }),
  );
  const { shuttle } = services;
  uninstall = installKeyboardHandler({ actions: services.actions, settings, shuttle, target: window });
  const key = (k: string, mods: KeyboardEventInit = {}, target: EventTarget = window) => {
    const event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...mods });
    target.dispatchEvent(event);
    return event;
  };
  const deps = {
    save: () => save.mock.calls.length,
    toggleExport: () => exportToggles,
    openFind: () => openFind.mock.calls.length,
    toggleHelp: () => helpToggles,
  };
  return { store, media: fake, settings, shuttle, deps, key };
}

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  uninstall?.();
  uninstall = null;
  document.body.innerHTML = "";
});

describe("cut (Delete)", () => {
  it("cuts the span of the selected words and empties the selection", () => {
    const { store, key } = setup();
    store.getState().setSelectedWordIndices([5, 3, 4]);
    expect(key("Delete").defaultPrevented).toBe(true);
    expect(store.getState().cutRanges).toMatchObject([{ start: 3, end: 5.5 }]);
    expect(store.getState().selectedWordIndices).toEqual([]);
  });

  it.each([
    [12, 10, [{ start: 10, end: 12 }]],
    [10, 10.005, []],
  ])("without a selection cuts between marks %s and %s and clears them", (markIn, markOut, cuts) => {
    const { store, key } = setup();
    store.getState().setMarkInTime(markIn);
    store.getState().setMarkOutTime(markOut);
    key("Delete");
    expect(store.getState().cutRanges).toMatchObject(cuts);
    expect(store.getState().markInTime).toBeNull();
    expect(store.getState().markOutTime).toBeNull();
  });

  it("does nothing with neither selection nor both marks", () => {
    const { store, key } = setup();
    store.getState().setMarkInTime(3);
    key("Delete");
    expect(store.getState().cutRanges).toEqual([]);
    expect(store.getState().markInTime).toBe(3);
  });
});

describe("undo and redo", () => {
  it("Ctrl+Z undoes and Ctrl+Shift+Z redoes one step", () => {
    const { store, key } = setup();
    store.getState().addMuteRange(1, 2);
    key("z", { ctrlKey: true });
    expect(store.getState().muteRanges).toEqual([]);
    key("Z", { ctrlKey: true, shiftKey: true });
    expect(store.getState().muteRanges).toHaveLength(1);
  });
});

describe("transport", () => {
  it("Space plays when paused and pauses when playing", () => {
    const { media, key } = setup();
    key(" ");
    expect(media.play).toHaveBeenCalledTimes(1);
    key(" ");
    expect(media.pause).toHaveBeenCalledTimes(1);
  });

  it("J three times from the start gives rates 0.5 and 0, then steps back 2 seconds", () => {
    const { media, key, shuttle } = setup();
    media.currentTime = 7;
    key("j");
    expect(media.playbackRate).toBe(0.5);
    expect(media.play).toHaveBeenCalledTimes(1);
    key("j");
    expect(media.playbackRate).toBe(0);
    key("j");
    expect(shuttle.value).toBe(-0.5);
    expect(media.currentTime).toBe(5);
    expect(media.playbackRate).toBe(0);
  });

  it("J stops at -2 and steps back no further than 0", () => {
    const { media, key, shuttle } = setup();
    media.currentTime = 3;
    for (let i = 0; i < 8; i++) key("j");
    expect(shuttle.value).toBe(-2);
    expect(media.currentTime).toBe(0);
  });

  it("L raises the rate by 0.5 up to 4, and K pauses and returns the shuttle to 1", () => {
    const { media, key, shuttle } = setup();
    const rates: number[] = [];
    for (let i = 0; i < 7; i++) {
      key("l");
      rates.push(media.playbackRate);
    }
    expect(rates).toEqual([1.5, 2, 2.5, 3, 3.5, 4, 4]);
    key("k");
    expect(media.pause).toHaveBeenCalled();
    expect(shuttle.value).toBe(1);
    expect(media.playbackRate).toBe(1);
  });

  it("L from a negative shuttle plays no slower than 0.25", () => {
    const { media, key, shuttle } = setup();
    for (let i = 0; i < 4; i++) key("j"); // shuttle at -1
    key("l");
    expect(shuttle.value).toBe(-0.5);
    expect(media.playbackRate).toBe(0.25);
  });

  it("multiplies the shuttle rate with the speed zone at the position", () => {
    const { store, media, key, shuttle } = setup();
    store.getState().addSpeedRange(2, 8, 2);
    media.currentTime = 4;
    key("l");
    expect(shuttle.rate).toBe(1.5);
    expect(media.playbackRate).toBe(3);
  });

  it.each([
    ["ArrowLeft", 3, 0],
    ["ArrowLeft", 12, 7],
    ["ArrowRight", 12, 17],
    ["ArrowRight", 58, 60],
  ])("%s at %s s moves to %s s", (keyName, from, to) => {
    const { media, key } = setup();
    media.currentTime = from;
    key(keyName);
    expect(media.currentTime).toBe(to);
  });

  it("I and O set the mark points at the playback position", () => {
    const { store, media, key } = setup();
    media.currentTime = 4.25;
    key("i");
    media.currentTime = 9.5;
    key("o");
    expect(store.getState().markInTime).toBe(4.25);
    expect(store.getState().markOutTime).toBe(9.5);
  });

  it("transport keys do nothing without a media element, and still stop their normal effect", () => {
    const { store, key, shuttle } = setup({ media: false });
    expect(key(" ").defaultPrevented).toBe(true);
    key("i");
    key("l");
    expect(store.getState().markInTime).toBeNull();
    expect(shuttle.value).toBe(1);
  });
});

describe("file, search and help", () => {
  it("Ctrl+S saves, Ctrl+E toggles the export panel, Ctrl+F opens find, ? toggles the sheet", () => {
    const { deps, key } = setup();
    key("s", { ctrlKey: true });
    key("e", { ctrlKey: true });
    key("f", { ctrlKey: true });
    key("?", { shiftKey: true });
    key("?");
    expect(deps.save()).toBe(1);
    expect(deps.toggleExport()).toBe(1);
    expect(deps.openFind()).toBe(1);
    expect(deps.toggleHelp()).toBe(2);
  });

  it("Ctrl+E does nothing while no media is open", () => {
    const { store, deps, key } = setup();
    store.getState().reset();
    key("e", { ctrlKey: true });
    expect(deps.toggleExport()).toBe(0);
  });
});

describe("dispatch", () => {
  it.each([
    ["a text field", () => document.createElement("input")],
    ["a slider", () => Object.assign(document.createElement("input"), { type: "range" })],
    ["a text area", () => document.createElement("textarea")],
    ["a drop-down list", () => document.createElement("select")],
  ])("ignores presses aimed at %s", (_case, make) => {
    const { store, key } = setup();
    store.getState().setSelectedWordIndices([1]);
    const field = document.body.appendChild(make());
    const event = key("Delete", {}, field);
    expect(event.defaultPrevented).toBe(false);
    expect(store.getState().cutRanges).toEqual([]);
  });

  it("runs no shortcut for a key a focused control has already handled", () => {
    const { media, key } = setup();
    media.currentTime = 10;
    const divider = document.body.appendChild(document.createElement("div"));
    divider.addEventListener("keydown", (event) => event.preventDefault());
    key("ArrowRight", {}, divider);
    expect(media.currentTime).toBe(10);
    key("ArrowRight", {}, document.body);
    expect(media.currentTime).toBe(15);
  });

  it("while a modal dialog is open runs only the dialog's own actions, and leaves the keys to it", () => {
    const { store, media, deps, key } = setup();
    store.getState().setSelectedWordIndices([1]);
    const dialog = document.body.appendChild(document.createElement("div"));
    dialog.setAttribute("role", "dialog");
    dialog.setAttribute("aria-modal", "true");
    const button = dialog.appendChild(document.createElement("button"));
    // Space and Enter keep their effect on the dialog's button; Delete cuts nothing behind it.
    expect(key(" ", {}, button).defaultPrevented).toBe(false);
    expect(key("Delete", {}, button).defaultPrevented).toBe(false);
    expect(media.play).not.toHaveBeenCalled();
    expect(store.getState().cutRanges).toEqual([]);
    key("?", { shiftKey: true }, button);
    expect(deps.toggleHelp()).toBe(0);
    dialog.setAttribute("data-own-actions", "help");
    key("?", { shiftKey: true }, button);
    expect(deps.toggleHelp()).toBe(1);
    dialog.remove();
    key("Delete");
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it("leaves keys without a binding to their normal effect", () => {
    const { key } = setup();
    expect(key("m").defaultPrevented).toBe(false);
  });

  it("reads the stored table at every press: two bindings on Q run the first", () => {
    const { settings, media, key } = setup();
    media.currentTime = 10;
    key("q");
    expect(media.currentTime).toBe(10);
    storeKeybindings(
      [
        { id: "forward", label: "Forward 5s", keys: "Q", category: "transport" },
        { id: "rewind", label: "Rewind 5s", keys: "Q", category: "transport" },
      ],
      settings,
    );
    key("q");
    expect(media.currentTime).toBe(15);
  });

  it("a stored table without the export binding leaves Ctrl+E alone", () => {
    const { settings, deps, key } = setup();
    storeKeybindings(
      presetBindings("standard").filter((b) => b.id !== "export"),
      settings,
    );
    expect(key("e", { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(deps.toggleExport()).toBe(0);
  });

  it("follows the Left-Hand preset once stored", () => {
    const { settings, store, key } = setup();
    settings.setItem(KEYBINDINGS_KEY, JSON.stringify(presetBindings("left-hand")));
    store.getState().setSelectedWordIndices([2]);
    key("Delete");
    expect(store.getState().cutRanges).toEqual([]);
    key("x");
    expect(store.getState().cutRanges).toMatchObject([{ start: 2, end: 2.5 }]);
  });

  it("stops listening once removed, and starts the shuttle afresh", () => {
    const { media, key, shuttle } = setup();
    key("l");
    uninstall?.();
    uninstall = null;
    expect(shuttle.value).toBe(1);
    key("l");
    expect(media.playbackRate).toBe(1.5);
  });
});

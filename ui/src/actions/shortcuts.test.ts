import { describe, expect, it } from "vitest";
import { findConflicts, KEYBINDINGS_KEY, storeKeybindings } from "../core/keybindings";
import { createMemorySettings } from "../core/store/settingsStore";
import {
  activePresetLabel,
  applyPreset,
  LEFT_HAND_PRESET,
  presetBindings,
  readKeybindings,
  resetBinding,
  STANDARD_PRESET,
} from "./shortcuts";

describe("presets", () => {
  it("hold one binding per action in display order, differing only in single keys", () => {
    expect(STANDARD_PRESET.map((b) => b.id)).toEqual(LEFT_HAND_PRESET.map((b) => b.id));
    expect(STANDARD_PRESET.map((b) => b.id)).toEqual([
      "play-pause",
      "rewind",
      "forward",
      "speed-up",
      "slow-down",
      "pause",
      "mark-in",
      "mark-out",
      "cut",
      "undo",
      "redo",
      "open-file",
      "save",
      "export",
      "quit",
      "search",
      "help",
    ]);
    const leftKeys = LEFT_HAND_PRESET.map((b) => b.keys);
    expect(leftKeys.slice(0, 9)).toEqual(["Space", "Q", "E", "W", "S", "D", "A", "F", "X"]);
    expect(STANDARD_PRESET.find((b) => b.id === "redo")).toEqual({
      id: "redo",
      label: "Redo",
      keys: "Ctrl+Shift+Z",
      category: "edit",
    });
  });

  it("applying a preset stores the whole table and returns it", () => {
    const settings = createMemorySettings();
    const table = applyPreset("left-hand", settings);
    expect(table).toEqual(LEFT_HAND_PRESET);
    expect(JSON.parse(settings.getItem(KEYBINDINGS_KEY)!)).toEqual(LEFT_HAND_PRESET);
    expect(readKeybindings(settings)).toEqual(LEFT_HAND_PRESET);
  });

  it("names the Left-Hand preset only for an exact copy of it", () => {
    const left = presetBindings("left-hand");
    expect(activePresetLabel(left)).toBe("Left-Hand Preset");
    expect(activePresetLabel(presetBindings("standard"))).toBe("Standard Preset");
    const changed = left.map((b) => (b.id === "rewind" ? { ...b, keys: "Z" } : b));
    expect(activePresetLabel(changed)).toBe("Standard Preset");
    expect(activePresetLabel(left.slice(0, -1))).toBe("Standard Preset");
  });
});

describe("reading the stored table", () => {
  it.each([
    ["nothing stored", null],
    ["text that is not JSON", "{oops"],
    ["JSON that is not a list", '{"id":"cut"}'],
    ["JSON null", "null"],
  ])("gives the Standard preset for %s", (_case, stored) => {
    const settings = createMemorySettings(stored === null ? {} : { [KEYBINDINGS_KEY]: stored });
    expect(readKeybindings(settings)).toEqual(STANDARD_PRESET);
  });

  it("uses a stored list as it is, without merging a preset into it", () => {
    const stored = [
      { id: "rewind", label: "Rewind 5s", keys: "Q", category: "transport" },
      { id: "forward", label: "Forward 5s", keys: "Q", category: "transport" },
    ];
    const settings = createMemorySettings();
    storeKeybindings(stored, settings);
    expect(readKeybindings(settings)).toEqual(stored);
  });

  it("leaves out entries that are not bindings", () => {
    const settings = createMemorySettings({
      [KEYBINDINGS_KEY]: JSON.stringify([null, 3, { id: "cut" }, STANDARD_PRESET[8]]),
    });
    expect(readKeybindings(settings)).toEqual([STANDARD_PRESET[8]]);
  });
});

describe("conflicts", () => {
  it("finds none in either preset", () => {
    expect(findConflicts(STANDARD_PRESET)).toEqual([]);
    expect(findConflicts(LEFT_HAND_PRESET)).toEqual([]);
  });

  it("names the latest earlier user of a combination and the binding itself", () => {
    const table = presetBindings("standard").map((b) => {
      if (b.id === "pause") return { ...b, keys: "Space" };
      if (b.id === "mark-in") return { ...b, keys: "Space" };
      return b;
    });
    expect(findConflicts(table)).toEqual([
      '"Space" is used by both "Play / Pause" and "Pause"',
      '"Space" is used by both "Pause" and "Mark In Point"',
    ]);
  });

  it("disappear when the binding is reset to the Standard keys", () => {
    const table = presetBindings("standard").map((b) => (b.id === "pause" ? { ...b, keys: "Space" } : b));
    expect(findConflicts(resetBinding(table, "pause"))).toEqual([]);
  });
});

describe("resetting one binding", () => {
  it("takes the Standard binding whatever preset the rest came from", () => {
    const reset = resetBinding(presetBindings("left-hand"), "cut");
    expect(reset.find((b) => b.id === "cut")?.keys).toBe("Delete");
    expect(reset.find((b) => b.id === "rewind")?.keys).toBe("Q");
  });

  it("leaves a table without a Standard binding of that id unchanged", () => {
    const table = [{ id: "custom", label: "Custom", keys: "C", category: "edit" }];
    expect(resetBinding(table, "custom")).toEqual(table);
  });
});

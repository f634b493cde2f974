import { describe, expect, it } from "vitest";
import {
  activePresetLabel,
  applyPreset,
  bindingForCombination,
  findConflicts,
  keyCombination,
  KEYBINDINGS_KEY,
  LEFT_HAND_PRESET,
  presetBindings,
  readKeybindings,
  recordedKeyCombination,
  resetBinding,
  STANDARD_PRESET,
  storeKeybindings,
  type KeyPress,
} from "./keybindings";
import { createMemorySettings } from "./store/settingsStore";

const press = (key: string, mods: Partial<Omit<KeyPress, "key">> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("key combination text", () => {
  it.each([
    [press(" "), "Space"],
    [press("z", { ctrlKey: true }), "Ctrl+Z"],
    [press("Z", { ctrlKey: true }), "Ctrl+Z"], // Caps Lock
    [press("Z", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+Z"],
    [press("f", { metaKey: true }), "Ctrl+F"],
    [press("?", { shiftKey: true }), "Shift+?"],
    [press("?"), "?"],
    [press("ArrowLeft"), "ArrowLeft"],
    [press("Delete"), "Delete"],
    [press("x", { altKey: true, shiftKey: true, ctrlKey: true }), "Ctrl+Shift+Alt+X"],
    [press("Shift", { shiftKey: true }), "Shift"],
    [press("Control", { ctrlKey: true }), "Ctrl+Control"],
  ])("the handler writes %o as %s", (event, text) => {
    expect(keyCombination(event)).toBe(text);
  });

  it.each([
    [press("a", { shiftKey: true }), "Shift+A"],
    [press(" "), "Space"],
    [press("ArrowLeft"), "ArrowLeft"],
    [press("Shift", { shiftKey: true }), "Shift"],
    [press("Shift", { shiftKey: true, ctrlKey: true }), "Ctrl+Shift"],
    [press("Control", { ctrlKey: true }), "Ctrl"],
    [press("Tab"), "Tab"],
    [press("Escape"), "Escape"],
    [press("F5"), "F5"],
  ])("the settings panel records %o as %s", (event, text) => {
    expect(recordedKeyCombination(event)).toBe(text);
  });

  it("records nothing for a press with nothing recordable", () => {
    expect(recordedKeyCombination(press("Meta"))).toBeNull();
    expect(recordedKeyCombination(press(""))).toBeNull();
  });
});

describe("presets", () => {
  it("hold one binding per action in display order, differing only in single keys", () => {
    expect(STANDARD_PRESET.map((b) => b.id)).toEqual(LEFT_HAND_PRESET.map((b) => b.id));
    expect(STANDARD_PRESET).toHaveLength(15);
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

describe("matching a combination", () => {
  const table = [
    { id: "rewind", label: "Rewind 5s", keys: "Q", category: "transport" },
    { id: "forward", label: "Forward 5s", keys: "Q", category: "transport" },
    { id: "help", label: "Shortcut Help", keys: "?", category: "view" },
  ];

  it("takes the first binding in table order", () => {
    expect(bindingForCombination(table, "Q")?.id).toBe("rewind");
  });

  it("lets Shift+? fall back to a binding of ?", () => {
    expect(bindingForCombination(table, "Shift+?")?.id).toBe("help");
    expect(bindingForCombination(table, "Shift+Q")).toBeUndefined();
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

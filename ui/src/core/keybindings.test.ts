import { describe, expect, it } from "vitest";
import {
  bindingForCombination,
  categoryTitle,
  keyCombination,
  readableKeys,
  recordedKeyCombination,
  type KeyPress,
} from "./keybindings";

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

describe("combination as a person reads it", () => {
  it.each([
    ["ArrowLeft", "←"],
    ["Shift+ArrowRight", "Shift+→"],
    ["Ctrl+ArrowUp", "Ctrl+↑"],
    ["ArrowDown", "↓"],
    ["Space", "Space"],
    ["Ctrl+Shift+Z", "Ctrl+Shift+Z"],
    ["Escape", "Esc"],
    ["Ctrl+PageDown", "Ctrl+Page Down"],
    ["?", "?"],
    ["+", "+"],
    ["Ctrl++", "Ctrl++"],
    ["Ctrl+Shift++", "Ctrl+Shift++"],
  ])("%s reads %s", (keys, text) => {
    expect(readableKeys(keys)).toBe(text);
  });

  it("capitalises a category", () => {
    expect(["transport", "edit", "file", "view", ""].map(categoryTitle)).toEqual([
      "Transport",
      "Edit",
      "File",
      "View",
      "",
    ]);
  });
});

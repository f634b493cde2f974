// The keyboard shortcut table: its two presets, the text written for a key combination,
// its storage in the settings store, and the checks the settings panel shows. The key
// handler reads the stored table at every key press, so edits apply at once.

import { defaultSettingsStore, writeItem, type SettingsStore } from "./store/settingsStore";

export type BindingCategory = "transport" | "edit" | "file" | "view";

export interface Binding {
  /** The action the shortcut runs. */
  id: string;
  label: string;
  /** Key combination text, for example "Ctrl+Shift+Z". */
  keys: string;
  category: string;
}

export type ActionId =
  | "play-pause"
  | "rewind"
  | "forward"
  | "speed-up"
  | "slow-down"
  | "pause"
  | "mark-in"
  | "mark-out"
  | "cut"
  | "undo"
  | "redo"
  | "save"
  | "export"
  | "search"
  | "help";

export type PresetName = "standard" | "left-hand";

export const KEYBINDINGS_KEY = "quillora:keybindings";

/** Actions in display order, with their Standard and Left-Hand keys. */
const ACTIONS: ReadonlyArray<[ActionId, string, BindingCategory, string, string]> = [
  ["play-pause", "Play / Pause", "transport", "Space", "Space"],
  ["rewind", "Rewind 5s", "transport", "ArrowLeft", "Q"],
  ["forward", "Forward 5s", "transport", "ArrowRight", "E"],
  ["speed-up", "Speed Up", "transport", "L", "W"],
  ["slow-down", "Slow Down", "transport", "J", "S"],
  ["pause", "Pause", "transport", "K", "D"],
  ["mark-in", "Mark In Point", "edit", "I", "A"],
  ["mark-out", "Mark Out Point", "edit", "O", "F"],
  ["cut", "Cut Selection", "edit", "Delete", "X"],
  ["undo", "Undo", "edit", "Ctrl+Z", "Ctrl+Z"],
  ["redo", "Redo", "edit", "Ctrl+Shift+Z", "Ctrl+Shift+Z"],
  ["save", "Save", "file", "Ctrl+S", "Ctrl+S"],
  ["export", "Export", "file", "Ctrl+E", "Ctrl+E"],
  ["search", "Find in Transcript", "edit", "Ctrl+F", "Ctrl+F"],
  ["help", "Shortcut Help", "view", "?", "?"],
];

const freeze = (bindings: Binding[]): readonly Binding[] =>
  Object.freeze(bindings.map((binding) => Object.freeze(binding)));

export const STANDARD_PRESET: readonly Binding[] = freeze(
  ACTIONS.map(([id, label, category, keys]) => ({ id, label, keys, category })),
);

export const LEFT_HAND_PRESET: readonly Binding[] = freeze(
  ACTIONS.map(([id, label, category, , keys]) => ({ id, label, keys, category })),
);

export const PRESETS: Readonly<Record<PresetName, readonly Binding[]>> = {
  standard: STANDARD_PRESET,
  "left-hand": LEFT_HAND_PRESET,
};

/** A fresh, editable copy of a preset's table. */
export function presetBindings(name: PresetName): Binding[] {
  return PRESETS[name].map((binding) => ({ ...binding }));
}

/** The parts of a key press that make its combination text. */
export type KeyPress = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta"]);

/** "Space" for the space bar, a single character in upper case, otherwise the key's name. */
function keyText(key: string): string {
  if (key === " ") return "Space";
  return [...key].length === 1 ? key.toUpperCase() : key;
}

/**
 * The combination text the key handler matches: "Ctrl" (Control or Command), "Shift"
 * (unless Shift itself is the key), "Alt", then the key, joined with "+".
 */
export function keyCombination(press: KeyPress): string {
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push("Ctrl");
  if (press.shiftKey && press.key !== "Shift") parts.push("Shift");
  if (press.altKey) parts.push("Alt");
  parts.push(keyText(press.key));
  return parts.join("+");
}

/**
 * The combination the settings panel records from a key press: like the handler's, but
 * Shift is written whenever it is held and a modifier key pressed alone records only the
 * held modifiers. Null when nothing is recordable.
 */
export function recordedKeyCombination(press: KeyPress): string | null {
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push("Ctrl");
  if (press.shiftKey) parts.push("Shift");
  if (press.altKey) parts.push("Alt");
  if (press.key && !MODIFIER_KEYS.has(press.key)) parts.push(keyText(press.key));
  return parts.length > 0 ? parts.join("+") : null;
}

const isBinding = (value: unknown): value is Binding => {
  if (typeof value !== "object" || value === null) return false;
  const { id, label, keys, category } = value as Record<string, unknown>;
  return (
    typeof id === "string" &&
    typeof keys === "string" &&
    typeof label === "string" &&
    typeof category === "string"
  );
};

function readStoredText(settings: SettingsStore): string | null {
  try {
    return settings.getItem(KEYBINDINGS_KEY);
  } catch {
    return null;
  }
}

/**
 * The active table: the stored one as it is (an action missing from it has no shortcut),
 * or the Standard preset when nothing is stored or the text is not a list. Entries that
 * are not bindings are left out, since they could name no action or no keys.
 */
export function readKeybindings(settings: SettingsStore = defaultSettingsStore()): Binding[] {
  const text = readStoredText(settings);
  if (text === null) return presetBindings("standard");
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return presetBindings("standard");
  }
  if (!Array.isArray(parsed)) return presetBindings("standard");
  return parsed.filter(isBinding).map(({ id, label, keys, category }) => ({ id, label, keys, category }));
}

/** Replaces the whole stored table. */
export function storeKeybindings(
  table: readonly Binding[],
  settings: SettingsStore = defaultSettingsStore(),
) {
  writeItem(settings, KEYBINDINGS_KEY, JSON.stringify(table));
}

/** Stores a preset's table and returns it. */
export function applyPreset(name: PresetName, settings: SettingsStore = defaultSettingsStore()): Binding[] {
  const table = presetBindings(name);
  storeKeybindings(table, settings);
  return table;
}

/**
 * One warning for each binding whose combination an earlier binding already uses, naming
 * the latest earlier user. Bindings without keys have no shortcut and cannot clash.
 */
export function findConflicts(table: readonly Binding[]): string[] {
  const lastUser = new Map<string, string>();
  const warnings: string[] = [];
  for (const { keys, label } of table) {
    if (keys === "") continue;
    const earlier = lastUser.get(keys);
    if (earlier !== undefined) warnings.push(`"${keys}" is used by both "${earlier}" and "${label}"`);
    lastUser.set(keys, label);
  }
  return warnings;
}

/** The table with that action's binding replaced by the Standard preset's. */
export function resetBinding(table: readonly Binding[], id: string): Binding[] {
  const standard = STANDARD_PRESET.find((binding) => binding.id === id);
  return table.map((binding) => (standard && binding.id === id ? { ...standard } : binding));
}

/**
 * The first binding, in table order, for a combination. Typing "?" needs Shift on most
 * layouts, so "Shift+?" falls back to a binding of "?".
 */
export function bindingForCombination(table: readonly Binding[], combination: string): Binding | undefined {
  const exact = table.find((binding) => binding.keys === combination);
  if (exact || combination !== "Shift+?") return exact;
  return table.find((binding) => binding.keys === "?");
}

export function tableEquals(a: readonly Binding[], b: readonly Binding[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (binding, i) =>
        binding.id === b[i].id &&
        binding.label === b[i].label &&
        binding.keys === b[i].keys &&
        binding.category === b[i].category,
    )
  );
}

/** "Left-Hand Preset" only for an exact copy of that preset; any other table counts as Standard. */
export function activePresetLabel(table: readonly Binding[]): string {
  return tableEquals(table, LEFT_HAND_PRESET) ? "Left-Hand Preset" : "Standard Preset";
}

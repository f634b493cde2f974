// The keyboard shortcut table: how presets are made from the actions' default keys, the
// text written for a key combination, the table's storage in the settings store, and the
// checks the settings panel shows. The key handler reads the stored table at every key
// press, so edits apply at once. The presets themselves come from the action table
// (actions/shortcuts.ts).

import { writeItem, type SettingsStore } from "./store/settingsStore";

export type BindingCategory = "transport" | "edit" | "file" | "view";

export interface Binding {
  /** The action the shortcut runs. */
  id: string;
  label: string;
  /** Key combination text, for example "Ctrl+Shift+Z". */
  keys: string;
  category: string;
}

export type PresetName = "standard" | "left-hand";

export const KEYBINDINGS_KEY = "quillora:keybindings";

/** What a preset needs of an action with a shortcut. */
export interface ShortcutDefaults {
  id: string;
  label: string;
  category: BindingCategory;
  defaultKeys: { standard: string; leftHand: string };
}

/** A preset's table: one frozen binding per action, in the order given. */
export function presetFrom(actions: readonly ShortcutDefaults[], name: PresetName): readonly Binding[] {
  return Object.freeze(
    actions.map(({ id, label, category, defaultKeys }) =>
      Object.freeze({
        id,
        label,
        keys: name === "standard" ? defaultKeys.standard : defaultKeys.leftHand,
        category,
      }),
    ),
  );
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

const KEY_NAMES: Record<string, string> = {
  ArrowLeft: "←",
  ArrowRight: "→",
  ArrowUp: "↑",
  ArrowDown: "↓",
  Escape: "Esc",
  PageUp: "Page Up",
  PageDown: "Page Down",
  " ": "Space",
};

/**
 * A combination text as a person reads it: arrows as "←" and "→", "Esc", "Page Up";
 * "Ctrl+Z" and "Space" stay as they are. The "+" key itself ("Ctrl++") is kept.
 */
export function readableKeys(keys: string): string {
  const plusKey = keys === "+" || keys.endsWith("++");
  const parts = (plusKey ? keys.slice(0, -1) : keys).split("+").filter((part) => part !== "");
  if (plusKey) parts.push("+");
  return parts.map((part) => KEY_NAMES[part] ?? part).join("+");
}

/** A binding's category as a heading: "transport" → "Transport". */
export function categoryTitle(category: string): string {
  return category.charAt(0).toUpperCase() + category.slice(1);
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
 * or a copy of the Standard preset when nothing is stored or the text is not a list.
 * Entries that are not bindings are left out, since they could name no action or no keys.
 */
export function readBindingTable(settings: SettingsStore, standard: readonly Binding[]): Binding[] {
  const fallback = () => standard.map((binding) => ({ ...binding }));
  const text = readStoredText(settings);
  if (text === null) return fallback();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return fallback();
  }
  if (!Array.isArray(parsed)) return fallback();
  return parsed.filter(isBinding).map(({ id, label, keys, category }) => ({ id, label, keys, category }));
}

/** Replaces the whole stored table. */
export function storeKeybindings(table: readonly Binding[], settings: SettingsStore) {
  writeItem(settings, KEYBINDINGS_KEY, JSON.stringify(table));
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
export function resetBindingTo(
  table: readonly Binding[],
  id: string,
  standard: readonly Binding[],
): Binding[] {
  const preset = standard.find((binding) => binding.id === id);
  return table.map((binding) => (preset && binding.id === id ? { ...preset } : binding));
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
export function presetLabelOf(table: readonly Binding[], leftHand: readonly Binding[]): string {
  return tableEquals(table, leftHand) ? "Left-Hand Preset" : "Standard Preset";
}

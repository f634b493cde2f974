// The keyboard presets, made from the default keys of the action table, and the binding
// table operations the key handler, the reference sheet and the settings panel use.

import {
  presetFrom,
  presetLabelOf,
  readBindingTable,
  resetBindingTo,
  storeKeybindings,
  type Binding,
  type PresetName,
  type ShortcutDefaults,
} from "../core/keybindings";
import type { SettingsStore } from "../core/store/settingsStore";
import type { Action } from "./action";
import { ACTION_TABLE } from "./table";

const withShortcut = (action: Action): action is Action & ShortcutDefaults =>
  action.defaultKeys !== undefined;
const SHORTCUT_ACTIONS = ACTION_TABLE.filter(withShortcut);

export const STANDARD_PRESET: readonly Binding[] = presetFrom(SHORTCUT_ACTIONS, "standard");
export const LEFT_HAND_PRESET: readonly Binding[] = presetFrom(SHORTCUT_ACTIONS, "left-hand");

export const PRESETS: Readonly<Record<PresetName, readonly Binding[]>> = {
  standard: STANDARD_PRESET,
  "left-hand": LEFT_HAND_PRESET,
};

/** A fresh, editable copy of a preset's table. */
export function presetBindings(name: PresetName): Binding[] {
  return PRESETS[name].map((binding) => ({ ...binding }));
}

/** The active table: the stored one, or the Standard preset when none is stored or readable. */
export function readKeybindings(settings: SettingsStore): Binding[] {
  return readBindingTable(settings, STANDARD_PRESET);
}

/** Stores a preset's table and returns it. */
export function applyPreset(name: PresetName, settings: SettingsStore): Binding[] {
  const table = presetBindings(name);
  storeKeybindings(table, settings);
  return table;
}

/** The table with that action's binding replaced by the Standard preset's. */
export function resetBinding(table: readonly Binding[], id: string): Binding[] {
  return resetBindingTo(table, id, STANDARD_PRESET);
}

/** "Left-Hand Preset" only for an exact copy of that preset, else "Standard Preset". */
export function activePresetLabel(table: readonly Binding[]): string {
  return presetLabelOf(table, LEFT_HAND_PRESET);
}

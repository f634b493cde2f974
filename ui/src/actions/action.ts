// What a user action is: one entry of data that every control offering it reads (label,
// tooltip, whether it can run now) and runs (`perform`). Toolbar buttons, menu items, the
// transcript's tool row, the keyboard and the panels all go through the same entries.

import type { BindingCategory } from "../core/keybindings";
import type { ActionContext, ActionState } from "./capabilities";

export type { ActionContext, ActionState } from "./capabilities";

/** The keys of an action in the two keyboard presets ("Delete", "Ctrl+Shift+Z", "Space"). */
export interface DefaultKeys {
  standard: string;
  leftHand: string;
}

interface ActionEntry {
  /** Unique, stable: stored key bindings name actions by it. */
  id: string;
  /** The action's name: menu items, the settings panel and the reference sheet show it. */
  label: string;
  /** The text of a button when it differs from the label: shorter, or showing a value. */
  buttonLabel?: string | ((state: ActionState) => string);
  tooltip: string;
  /** Whether the action can run now; runs are refused and controls dimmed otherwise. Always when absent. */
  enabled?(state: ActionState): boolean;
  /** Whether a toggle's control shows pressed (a panel open, a mode on). */
  active?(state: ActionState): boolean;
  /** Does the action. A returned promise's failure goes to the window's error report. */
  perform(context: ActionContext): void | Promise<unknown>;
}

/** Actions with a keyboard shortcut give its default keys and the sheet's category together. */
type ShortcutFields =
  { defaultKeys: DefaultKeys; category: BindingCategory } | { defaultKeys?: undefined; category?: undefined };

export type Action = ActionEntry & ShortcutFields;

/** The text a button for the action shows in that state. */
export function buttonTextOf(action: Action, state: ActionState): string {
  const { buttonLabel } = action;
  if (typeof buttonLabel === "function") return buttonLabel(state);
  return buttonLabel ?? action.label;
}

// The window-wide shortcut handler: turns a key press into an action through the stored
// binding table, read again at every press so changes in the settings panel apply at once.

import type { ActionRegistry } from "../../actions/registry";
import { readKeybindings } from "../../actions/shortcuts";
import { bindingForCombination, keyCombination } from "../../core/keybindings";
import type { SettingsStore } from "../../core/store/settingsStore";
import { isFormFieldTarget } from "./formFields";
import type { Shuttle } from "./shuttle";

export interface KeyboardDeps {
  /** The window's actions; a binding runs the action of its id. */
  actions: ActionRegistry;
  /** Where the binding table is stored. */
  settings: SettingsStore;
  /** Where key presses are heard. */
  target: EventTarget;
  /** The window's shuttle, at rest while no handler is installed. */
  shuttle: Shuttle;
}

/** Installs the handler; returns the function that removes it. */
export function installKeyboardHandler({ actions, settings, target, shuttle }: KeyboardDeps): () => void {
  shuttle.reset();

  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isFormFieldTarget(event.target)) return;
    const binding = bindingForCombination(readKeybindings(settings), keyCombination(event));
    if (!binding || !actions.get(binding.id)) return;
    // A bound key loses its normal effect even when its action cannot run now.
    event.preventDefault();
    actions.run(binding.id);
  };

  target.addEventListener("keydown", onKeyDown);
  return () => {
    target.removeEventListener("keydown", onKeyDown);
    shuttle.reset();
  };
}

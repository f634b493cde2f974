// The window-wide shortcut handler: turns a key press into an action through the stored
// binding table, read again at every press so changes in the settings panel apply at once.
// A key is no shortcut when a focused control has already handled it (a divider stepping its
// panes with the arrows) or when a modal dialog is open that does not own the action: the
// key then keeps its effect in the dialog (Space and Enter press its focused button).
//
// "Handled by a control" means its default was prevented on the way from the focused element
// up to the window. Listeners that capture keys on the whole window ahead of everyone (the
// zone editor's Delete) prevent the default too, yet mean the shortcut to act as well; a
// capture listener on the document, which runs after them and before the focused element,
// tells the two apart.

import type { ActionRegistry } from "../../actions/registry";
import { readKeybindings } from "../../actions/shortcuts";
import { bindingForCombination, keyCombination } from "../../core/keybindings";
import type { SettingsStore } from "../../core/store/settingsStore";
import { isFormFieldTarget } from "./formFields";
import { modalDialogAllows } from "./modalDialogs";
import type { Shuttle } from "../../actions/shuttle";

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

  const preventedBeforeTheControl = new WeakSet<Event>();
  const beforeTheControl = (event: Event) => {
    if (event.defaultPrevented) preventedBeforeTheControl.add(event);
  };
  const handledByAControl = (event: Event) => event.defaultPrevented && !preventedBeforeTheControl.has(event);

  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isFormFieldTarget(event.target) || handledByAControl(event))
      return;
    const binding = bindingForCombination(readKeybindings(settings), keyCombination(event));
    if (!binding || !actions.get(binding.id) || !modalDialogAllows(binding.id)) return;
    // A bound key loses its normal effect even when its action cannot run now.
    event.preventDefault();
    actions.run(binding.id);
  };

  const page = typeof document === "undefined" ? null : document;
  page?.addEventListener("keydown", beforeTheControl, { capture: true });
  target.addEventListener("keydown", onKeyDown);
  return () => {
    page?.removeEventListener("keydown", beforeTheControl, { capture: true });
    target.removeEventListener("keydown", onKeyDown);
    shuttle.reset();
  };
}

// Open modal dialogs and the keys they leave to the window: while one is open, only the
// dialog's own keys act. A dialog that answers a window action itself (the reference sheet
// closes on the "help" shortcut that opened it) names it in `data-own-actions`.

const OWN_ACTIONS_ATTRIBUTE = "data-own-actions";

/** The topmost open modal dialog (the last in the page), or null. */
export function openModalDialog(page: Document = document): Element | null {
  const dialogs = page.querySelectorAll('[aria-modal="true"]');
  return dialogs.length === 0 ? null : dialogs[dialogs.length - 1];
}

/** Whether the window may run the action now: always without a modal dialog, else only its own. */
export function modalDialogAllows(actionId: string, page: Document = document): boolean {
  const dialog = openModalDialog(page);
  if (dialog === null) return true;
  const own = dialog.getAttribute(OWN_ACTIONS_ATTRIBUTE) ?? "";
  return own.split(/\s+/).includes(actionId);
}

// Whether the shortcut reference sheet is open. The "help" shortcut, the sheet's own
// close controls and the help panel's button all go through here.

import { createStore } from "zustand/vanilla";

export const referenceSheetState = createStore<{ open: boolean }>()(() => ({ open: false }));

export function toggleReferenceSheet(): void {
  referenceSheetState.setState({ open: !referenceSheetState.getState().open });
}

export function closeReferenceSheet(): void {
  if (referenceSheetState.getState().open) referenceSheetState.setState({ open: false });
}

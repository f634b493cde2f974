export { isFormFieldTarget } from "./formFields";
export { installKeyboardHandler, type KeyboardDeps } from "./keyboardHandler";
export { ShortcutReferenceSheet, type ShortcutReferenceSheetProps } from "./ShortcutReferenceSheet";
export { closeReferenceSheet, referenceSheetState, toggleReferenceSheet } from "./referenceSheetState";
export {
  getShuttleRate,
  getShuttleValue,
  playbackRateFor,
  resetShuttle,
  setShuttleRate,
  setShuttleValue,
  zoneSpeedAt,
} from "./shuttle";

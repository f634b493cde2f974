export { isFormFieldTarget } from "./formFields";
export { installKeyboardHandler, type KeyboardDeps } from "./keyboardHandler";
export { ShortcutReferenceSheet } from "./ShortcutReferenceSheet";
export { createShuttle, type Shuttle } from "../../actions/shuttle";

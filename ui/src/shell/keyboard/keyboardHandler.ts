// The window-wide shortcut handler: turns a key press into an action through the stored
// binding table, read again at every press so changes in the settings panel apply at once.

import { editorStore, type EditorStore } from "../../core/editorStore";
import { bindingForCombination, keyCombination, readKeybindings } from "../../core/keybindings";
import { defaultSettingsStore, type SettingsStore } from "../../core/store/settingsStore";
import { findMediaElement } from "../transcript/mediaElement";
import { requestTranscriptFind } from "../transcript/findRequests";
import { isActionId, runShortcutAction } from "./actions";
import { isFormFieldTarget } from "./formFields";
import { toggleReferenceSheet } from "./referenceSheetState";
import { resetShuttle } from "./shuttle";

export interface KeyboardDeps {
  /** The keyboard save of the project (quiet; reports failures on the console). */
  save(): unknown;
  /** The same as pressing the toolbar's "Export" button. Only called while media is open. */
  toggleExport(): void;
  store?: EditorStore;
  settings?: SettingsStore;
  /** The window's video element; by default the page's first video element. */
  getMediaElement?: () => HTMLMediaElement | null;
  /** The transcript editor's "Find" button; by default a request to the editor on screen. */
  openFind?: () => void;
  /** By default toggles the reference sheet component of this folder. */
  toggleHelp?: () => void;
  /** Where key presses are heard; the window by default. */
  target?: EventTarget;
}

/** Installs the handler; returns the function that removes it. */
export function installKeyboardHandler(deps: KeyboardDeps): () => void {
  const store = deps.store ?? editorStore;
  const settings = deps.settings ?? defaultSettingsStore();
  const getMediaElement = deps.getMediaElement ?? findMediaElement;
  const target = deps.target ?? window;
  resetShuttle();

  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isFormFieldTarget(event.target)) return;
    const binding = bindingForCombination(readKeybindings(settings), keyCombination(event));
    if (!binding || !isActionId(binding.id)) return;
    event.preventDefault();
    runShortcutAction(binding.id, {
      store,
      media: getMediaElement(),
      save: deps.save,
      toggleExport: deps.toggleExport,
      openFind: deps.openFind ?? requestTranscriptFind,
      toggleHelp: deps.toggleHelp ?? toggleReferenceSheet,
    });
  };

  target.addEventListener("keydown", onKeyDown);
  return () => {
    target.removeEventListener("keydown", onKeyDown);
    resetShuttle();
  };
}

// The File menu button, the side panels' toolbar buttons and the shortcut reference sheet.

import type { Action, ActionState } from "./action";
import type { PanelName } from "./capabilities";

const always = () => true;
const mediaOpen = ({ editor }: ActionState) => editor.videoPath !== null;
const hasWords = ({ editor }: ActionState) => editor.words.length > 0;

function panelToggle(
  panel: PanelName,
  label: string,
  tooltip: string,
  enabled: (state: ActionState) => boolean,
): Action {
  return {
    id: `panel-${panel}`,
    label,
    tooltip,
    enabled,
    active: ({ shell }) => shell.activePanel === panel,
    perform: ({ shell }) => shell.getState().togglePanel(panel),
  };
}

export const FILE_MENU_TOGGLE: Action = {
  id: "file-menu",
  label: "File",
  tooltip: "File",
  active: ({ shell }) => shell.fileMenuOpen,
  perform: ({ shell }) => shell.getState().setFileMenuOpen(!shell.getState().fileMenuOpen),
};

/** The toolbar's panel buttons in toolbar order, "Export" (an action of its own) between them. */
export const PANEL_ACTIONS_BEFORE_EXPORT: readonly Action[] = [
  panelToggle(
    "zones",
    "Edit Zones",
    "Open zone editor panel — view and manage all cut, mute, gain, and speed zones",
    mediaOpen,
  ),
  panelToggle(
    "silence",
    "Trim Silence",
    "Detect and remove silent pauses — batch-removes silence above a configurable threshold",
    mediaOpen,
  ),
  panelToggle(
    "markers",
    "Chapter Marks",
    "Add and manage timeline markers — chapter points, key moments, YouTube timestamps",
    mediaOpen,
  ),
  panelToggle(
    "music",
    "Bkg. Music",
    "Add background music track with auto-ducking — music lowers when someone speaks",
    mediaOpen,
  ),
  panelToggle(
    "append",
    "Add Clips",
    "Append additional video clips — concatenate multiple files during export",
    mediaOpen,
  ),
  panelToggle("ai", "AI Tools", "AI filler detection, clip suggestions, and transcript analysis", hasWords),
];

export const PANEL_ACTIONS_AFTER_EXPORT: readonly Action[] = [
  panelToggle("settings", "Settings", "Settings", always),
  panelToggle("help", "Help", "View help and feature documentation", always),
];

export const HELP_ACTION: Action = {
  id: "help",
  label: "Shortcut Help",
  tooltip: "Show the keyboard shortcuts",
  defaultKeys: { standard: "?", leftHand: "?" },
  category: "view",
  active: ({ shell }) => shell.referenceSheetOpen,
  perform: ({ shell }) => shell.getState().toggleReferenceSheet(),
};

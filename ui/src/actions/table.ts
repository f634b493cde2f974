// The table of built-in actions. Actions with a keyboard shortcut come first, in the
// order the binding table, the settings panel and the reference sheet list them; the
// keyboard presets are made from their default keys (shortcuts.ts). A panel's own
// actions are not here: the panel registers them while it is shown (usePanelActions.ts).

import type { Action } from "./action";
import {
  CUT_ACTION,
  RETRANSCRIBE_ACTION,
  SEARCH_ACTION,
  SELECTION_ACTIONS,
  UNDO_ACTIONS,
  ZONE_BUTTON_ACTIONS,
} from "./edit";
import {
  EXPORT_ACTION,
  FILE_MENU_ACTIONS,
  OPEN_EXPORT_ACTION,
  OPEN_FILE_ACTION,
  QUIT_ACTION,
  REPROCESS_ACTION,
  SAVE_ACTION,
} from "./file";
import { TRANSPORT_ACTIONS } from "./transport";
import {
  FILE_MENU_TOGGLE,
  HELP_ACTION,
  PANEL_ACTIONS_AFTER_EXPORT,
  PANEL_ACTIONS_BEFORE_EXPORT,
} from "./view";

export const ACTION_TABLE: readonly Action[] = [
  ...TRANSPORT_ACTIONS,
  CUT_ACTION,
  ...UNDO_ACTIONS,
  OPEN_FILE_ACTION,
  SAVE_ACTION,
  EXPORT_ACTION,
  QUIT_ACTION,
  SEARCH_ACTION,
  HELP_ACTION,

  FILE_MENU_TOGGLE,
  ...FILE_MENU_ACTIONS,
  OPEN_EXPORT_ACTION,
  ...ZONE_BUTTON_ACTIONS,
  ...PANEL_ACTIONS_BEFORE_EXPORT,
  ...PANEL_ACTIONS_AFTER_EXPORT,
  ...SELECTION_ACTIONS,
  RETRANSCRIBE_ACTION,
  REPROCESS_ACTION,
];

// The silence trimmer's own state while it is open: the four settings, the running
// detection, the detected pauses, the group being edited and the status line.

import type { PauseRange, SilenceTrimGroup, SilenceTrimSettings } from "../../core/documentTypes";
import { createPanelStore, type PanelStore } from "../shared/panelStore";
import {
  DEFAULT_TRIM_SETTINGS,
  loadedText,
  settingFromField,
  type TrimSettingName,
} from "./rules/silenceRules";

export interface SilencePanelFields {
  settings: SilenceTrimSettings;
  detecting: boolean;
  pauses: PauseRange[];
  editingGroupId: string | null;
  status: string | null;
}

export type SilencePanelStore = PanelStore<SilencePanelFields>;

export const createSilencePanelStore = (): SilencePanelStore =>
  createPanelStore<SilencePanelFields>({
    settings: DEFAULT_TRIM_SETTINGS,
    detecting: false,
    pauses: [],
    editingGroupId: null,
    status: null,
  });

export function setSettingFromField(panel: SilencePanelStore, name: TrimSettingName, text: string): void {
  const { settings, set } = panel.getState();
  set({ settings: { ...settings, [name]: settingFromField(name, text) } });
}

/** The group becomes the one being edited, with its pauses listed and its settings in the fields. */
export function loadGroup(panel: SilencePanelStore, group: SilenceTrimGroup): void {
  panel.getState().set({
    editingGroupId: group.id,
    pauses: group.sourceRanges,
    settings: group.settings,
    status: loadedText(group.id),
  });
}

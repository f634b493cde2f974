// The silence trimmer's own state while it is open: the four settings, the running
// detection, the detected pauses, the group being edited and the status line.

import type { PauseRange, SilenceTrimGroup, SilenceTrimSettings } from "../../core/documentTypes";
import { createPanelStore, type PanelStore } from "../shared/panelStore";
import {
  DEFAULT_TRIM_SETTINGS,
  groupLabel,
  loadedText,
  sameTrimSettings,
  settingFromField,
  type RecordingLevels,
  type TrimSettingName,
} from "./rules/silenceRules";

export interface SilencePanelFields {
  settings: SilenceTrimSettings;
  detecting: boolean;
  pauses: PauseRange[];
  editingGroupId: string | null;
  status: string | null;
  /** What "Apply As New Group" last applied: applying the same again would stack its cuts twice. */
  applied: { groupId: string; pauses: PauseRange[]; settings: SilenceTrimSettings } | null;
  /** The recording's levels, once the service measured them. */
  levels: RecordingLevels | null;
  /** Whether the user set the threshold: then the measured one does not replace it. */
  thresholdChosen: boolean;
}

export type SilencePanelStore = PanelStore<SilencePanelFields>;

export const createSilencePanelStore = (): SilencePanelStore =>
  createPanelStore<SilencePanelFields>({
    settings: DEFAULT_TRIM_SETTINGS,
    detecting: false,
    pauses: [],
    editingGroupId: null,
    status: null,
    applied: null,
    levels: null,
    thresholdChosen: false,
  });

/**
 * Whether the detected pauses with the settings in the fields were already applied as a
 * group that is still in the document (an undo of the pass takes the group away).
 */
export function alreadyApplied(fields: SilencePanelFields, groups: readonly SilenceTrimGroup[]): boolean {
  const { applied } = fields;
  return (
    applied !== null &&
    applied.pauses === fields.pauses &&
    sameTrimSettings(applied.settings, fields.settings) &&
    groups.some((group) => group.id === applied.groupId)
  );
}

export function setSettingFromField(panel: SilencePanelStore, name: TrimSettingName, text: string): void {
  const { settings, set, thresholdChosen } = panel.getState();
  set({
    settings: { ...settings, [name]: settingFromField(name, text) },
    thresholdChosen: thresholdChosen || name === "silenceDb",
  });
}

/**
 * Takes the recording's measured levels: the threshold becomes the suggested one unless the
 * user chose one or a group's own settings are loaded.
 */
export function takeLevels(panel: SilencePanelStore, levels: RecordingLevels): void {
  const { settings, set, thresholdChosen, editingGroupId } = panel.getState();
  const keep = thresholdChosen || editingGroupId !== null;
  set({ levels, ...(!keep && { settings: { ...settings, silenceDb: levels.suggestedSilenceDb } }) });
}

/** The group becomes the one being edited, with its pauses listed and its settings in the fields. */
export function loadGroup(
  panel: SilencePanelStore,
  group: SilenceTrimGroup,
  groups: readonly SilenceTrimGroup[],
): void {
  panel.getState().set({
    editingGroupId: group.id,
    pauses: group.sourceRanges,
    settings: group.settings,
    status: loadedText(groupLabel(groups, group.id)),
  });
}

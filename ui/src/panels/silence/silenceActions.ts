// The silence trimmer's actions: detect the pauses, apply them as a new group, re-apply
// the group being edited. Each pass over the document is one undo step.

import type { Action } from "../../actions";
import { detectPauses } from "./detectPauses";
import { alreadyApplied, type SilencePanelStore } from "./silencePanelState";
import {
  appliedText,
  detectedText,
  detectionFailureAlert,
  groupLabel,
  reappliedText,
} from "./rules/silenceRules";

export const DETECT_PAUSES = "silence-detect";
export const APPLY_AS_NEW_GROUP = "silence-apply-new";
export const REAPPLY_GROUP = "silence-reapply";

export function createSilenceActions(panel: SilencePanelStore): readonly Action[] {
  const editingGroup = (groups: readonly { id: string }[]) => {
    const id = panel.getState().editingGroupId;
    return id === null ? undefined : groups.find((group) => group.id === id);
  };

  return [
    {
      id: DETECT_PAUSES,
      label: "Detect Pauses",
      buttonLabel: () => (panel.getState().detecting ? "Detecting pauses..." : "Detect Pauses"),
      tooltip: "Scan the entire audio track for silent pauses",
      enabled: ({ editor }) => editor.videoPath !== null && !panel.getState().detecting,
      perform: async ({ editor, fetch, shell }) => {
        const { videoPath, backendUrl } = editor.getState();
        if (videoPath === null) return;
        const { settings } = panel.getState();
        panel.getState().set({ detecting: true, pauses: [] });
        try {
          const pauses = await detectPauses(
            {
              backendUrl,
              inputPath: videoPath,
              minSilenceMs: settings.minSilenceMs,
              silenceDb: settings.silenceDb,
            },
            fetch,
          );
          panel.getState().set({ pauses, status: detectedText(pauses.length) });
        } catch (error) {
          console.error("Silence detection failed:", error);
          shell.getState().showMessage(detectionFailureAlert(error));
        } finally {
          panel.getState().set({ detecting: false });
        }
      },
    },
    {
      id: APPLY_AS_NEW_GROUP,
      label: "Apply As New Group",
      tooltip: "Create a new silence trim group from detected pauses",
      // Once applied, the same pauses with the same settings would only stack duplicate cuts.
      enabled: ({ editor }) =>
        panel.getState().pauses.length > 0 && !alreadyApplied(panel.getState(), editor.silenceTrimGroups),
      perform: ({ editor }) => {
        const { pauses, settings } = panel.getState();
        const result = editor
          .getState()
          .change({ history: "record", label: "Trim pauses" }, () =>
            editor.getState().applySilenceTrimGroup({ sourceRanges: pauses, settings }),
          );
        panel.getState().set({
          editingGroupId: result.groupId,
          applied: { groupId: result.groupId, pauses, settings },
          status: appliedText(
            result.appliedCount,
            groupLabel(editor.getState().silenceTrimGroups, result.groupId),
          ),
        });
      },
    },
    {
      id: REAPPLY_GROUP,
      label: "Reapply Group",
      tooltip: "Re-apply this silence trim group with current settings",
      enabled: ({ editor }) =>
        panel.getState().pauses.length > 0 && editingGroup(editor.silenceTrimGroups) !== undefined,
      perform: ({ editor }) => {
        const group = editingGroup(editor.getState().silenceTrimGroups);
        if (!group) return;
        const { pauses, settings } = panel.getState();
        const result = editor
          .getState()
          .change({ history: "record", label: "Re-apply pause trim" }, () =>
            editor.getState().applySilenceTrimGroup({ groupId: group.id, sourceRanges: pauses, settings }),
          );
        const label = groupLabel(editor.getState().silenceTrimGroups, result.groupId);
        panel.getState().set({
          applied: { groupId: result.groupId, pauses, settings },
          status: reappliedText(label, result.appliedCount),
        });
      },
    },
  ];
}

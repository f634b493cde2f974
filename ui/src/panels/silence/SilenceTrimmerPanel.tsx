// The silence trimmer: detects the recording's pauses through the processing service and
// turns them into cut zones as a silence trim group, which can later be loaded, adjusted,
// re-applied in place or removed with all its cuts. The fields, the detected pauses, the
// group being edited and the status line live only while the panel is open.

import { LoaderCircle, Pencil, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { ActionButton, useAction, usePanelActions } from "../../actions";
import { NumberField } from "../../shell/NumberField";
import { useEditor, useServices } from "../../shell/ShellContext";
import { IconButton } from "../shared/IconButton";
import { fetchLevels } from "./detectPauses";
import { APPLY_AS_NEW_GROUP, createSilenceActions, DETECT_PAUSES, REAPPLY_GROUP } from "./silenceActions";
import {
  createSilencePanelStore,
  loadGroup,
  setSettingFromField,
  takeLevels,
  type SilencePanelStore,
} from "./silencePanelState";
import {
  cutsText,
  formatPause,
  groupLabel,
  levelsText,
  MAX_LISTED_PAUSES,
  passLabel,
  pausesText,
  removedText,
  type TrimSettingName,
} from "./rules/silenceRules";
import "../shared/panel.css";
import "./silenceTrimmer.css";

const FIELDS: Array<{
  name: TrimSettingName;
  label: string;
  title: string;
  min: number;
  max?: number;
  step: number;
}> = [
  {
    name: "minSilenceMs",
    label: "Minimum pause length (ms)",
    title: "Minimum duration of silence to detect in milliseconds",
    min: 100,
    step: 50,
  },
  {
    name: "silenceDb",
    label: "Silence threshold (dB)",
    title: "Volume threshold in dB — lower values detect quieter sounds as silence",
    min: -80,
    max: 0,
    step: 1,
  },
  {
    name: "preBufferMs",
    label: "Buffer before (ms, +shrink / -expand)",
    title: "Extra time to add before each detected silence",
    min: -5000,
    max: 5000,
    step: 10,
  },
  {
    name: "postBufferMs",
    label: "Buffer after (ms, +shrink / -expand)",
    title: "Extra time to add after each detected silence",
    min: -5000,
    max: 5000,
    step: 10,
  },
];

export function SilenceTrimmerPanel() {
  const [panel] = useState(createSilencePanelStore);
  const [actions] = useState(() => createSilenceActions(panel));
  const ready = usePanelActions(actions);
  return ready ? <SilenceTrimmer panel={panel} /> : null;
}

function SilenceTrimmer({ panel }: { panel: SilencePanelStore }) {
  const { editor, fetch } = useServices();
  const videoPath = useEditor((state) => state.videoPath);
  const backendUrl = useEditor((state) => state.backendUrl);
  const levels = useStore(panel, (state) => state.levels);
  const groups = useEditor((state) => state.silenceTrimGroups);
  const cutRanges = useEditor((state) => state.cutRanges);
  const settings = useStore(panel, (state) => state.settings);
  const detecting = useStore(panel, (state) => state.detecting);
  const pauses = useStore(panel, (state) => state.pauses);
  const editingGroupId = useStore(panel, (state) => state.editingGroupId);
  const status = useStore(panel, (state) => state.status);
  // Read so that "Apply As New Group" shows disabled at once after a pass.
  useStore(panel, (state) => state.applied);
  const reapply = useAction(REAPPLY_GROUP);

  const cutsPerGroup = useMemo(() => {
    const counts = new Map<string, number>();
    for (const cut of cutRanges) {
      if (cut.trimGroupId !== undefined) counts.set(cut.trimGroupId, (counts.get(cut.trimGroupId) ?? 0) + 1);
    }
    return counts;
  }, [cutRanges]);

  // The threshold that suits this recording: its pauses' level is measured from the waveform
  // the service already rendered. Without an answer the fields keep their start values.
  useEffect(() => {
    if (videoPath === null) return;
    let current = true;
    fetchLevels(backendUrl, videoPath, fetch).then(
      (measured) => current && takeLevels(panel, measured),
      (error: unknown) => console.warn("The recording's levels could not be measured:", error),
    );
    return () => {
      current = false;
    };
  }, [backendUrl, videoPath, fetch, panel]);

  const remove = (id: string) => {
    const label = groupLabel(editor.getState().silenceTrimGroups, id);
    editor.getState().removeSilenceTrimGroup(id);
    const view = panel.getState();
    view.set({ status: removedText(label), ...(view.editingGroupId === id && { editingGroupId: null }) });
  };

  return (
    <div className="panel silence-trimmer">
      <header>
        <h2 className="panel__title">Silence / Pause Trimmer</h2>
        <p className="panel__subtitle">Detect pauses and convert them into cut ranges.</p>
      </header>

      <div className="silence-trimmer__fields">
        {FIELDS.map((field) => (
          <div key={field.name} className="panel-field" title={field.title}>
            <span>{field.label}</span>
            <NumberField
              label={field.label}
              title={field.title}
              value={settings[field.name]}
              min={field.min}
              max={field.max}
              step={field.step}
              unit=""
              onCommit={(text) => setSettingFromField(panel, field.name, text)}
            />
          </div>
        ))}
      </div>
      {levels && <p className="panel__subtitle silence-trimmer__levels">{levelsText(levels)}</p>}

      <ActionButton
        actionId={DETECT_PAUSES}
        className="button button--primary"
        icon={detecting ? <LoaderCircle size={14} className="panel-spinner" aria-hidden="true" /> : undefined}
      />

      {status && (
        <p className="panel__status" role="status">
          {status}
        </p>
      )}

      {pauses.length > 0 && (
        <section className="silence-trimmer__detected" aria-label="Detected pauses">
          <h3 className="panel__heading">Detected {pausesText(pauses.length)}</h3>
          <div className="silence-trimmer__apply">
            {reapply.enabled && <ActionButton actionId={REAPPLY_GROUP} className="button" />}
            <ActionButton actionId={APPLY_AS_NEW_GROUP} className="button button--primary" />
          </div>
          <ol className="silence-trimmer__pauses">
            {pauses.slice(0, MAX_LISTED_PAUSES).map((pause, index) => (
              <li key={index}>{formatPause(pause)}</li>
            ))}
          </ol>
        </section>
      )}

      {groups.length > 0 && (
        <section className="silence-trimmer__groups" aria-label="Silence Trim Groups">
          <h3 className="panel__heading">Silence Trim Groups</h3>
          <ul className="panel-list">
            {groups.map((group, index) => (
              <li
                key={group.id}
                className={`silence-group${group.id === editingGroupId ? " silence-group--editing" : ""}`}
                aria-current={group.id === editingGroupId ? "true" : undefined}
              >
                <div className="silence-group__text">
                  <span className="silence-group__id">{passLabel(index)}</span>
                  <span className="silence-group__counts">
                    {cutsText(cutsPerGroup.get(group.id) ?? 0)} · {pausesText(group.sourceRanges.length)}
                  </span>
                </div>
                <IconButton
                  title="Edit and reapply this group"
                  label={`Edit ${passLabel(index)}`}
                  onClick={() => loadGroup(panel, group, groups)}
                >
                  <Pencil size={14} />
                </IconButton>
                <IconButton
                  title="Delete all cuts from this group"
                  label={`Delete ${passLabel(index)}`}
                  danger
                  onClick={() => remove(group.id)}
                >
                  <Trash2 size={14} />
                </IconButton>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

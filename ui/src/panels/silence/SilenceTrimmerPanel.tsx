// The silence trimmer: detects the recording's pauses through the processing service and
// turns them into cut zones as a silence trim group, which can later be loaded, adjusted,
// re-applied in place or removed with all its cuts. The fields, the detected pauses, the
// group being edited and the status line live only while the panel is open.

import { LoaderCircle, Pencil, Trash2 } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { PauseRange, SilenceTrimSettings } from "../../core/documentTypes";
import { NumberField } from "../../shell/NumberField";
import { useEditor, useServices } from "../../shell/ShellContext";
import { IconButton } from "../shared/IconButton";
import { detectPauses } from "./detectPauses";
import {
  appliedText,
  DEFAULT_TRIM_SETTINGS,
  detectedText,
  detectionFailureAlert,
  formatPause,
  loadedText,
  MAX_LISTED_PAUSES,
  reappliedText,
  removedText,
  settingFromField,
  type TrimSettingName,
} from "./silenceRules";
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
  const { editor, fetch: fetchImpl, shell } = useServices();
  const videoPath = useEditor((state) => state.videoPath);
  const groups = useEditor((state) => state.silenceTrimGroups);
  const cutRanges = useEditor((state) => state.cutRanges);
  const [settings, setSettings] = useState<SilenceTrimSettings>(DEFAULT_TRIM_SETTINGS);
  const [detecting, setDetecting] = useState(false);
  const [pauses, setPauses] = useState<PauseRange[]>([]);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  // A detection answered after the panel closed has nowhere to go.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const editingGroup = groups.find((group) => group.id === editingId) ?? null;
  const cutsPerGroup = useMemo(() => {
    const counts = new Map<string, number>();
    for (const cut of cutRanges) {
      if (cut.trimGroupId !== undefined) counts.set(cut.trimGroupId, (counts.get(cut.trimGroupId) ?? 0) + 1);
    }
    return counts;
  }, [cutRanges]);

  const detect = async () => {
    const { backendUrl } = editor.getState();
    if (!videoPath || detecting) return;
    setDetecting(true);
    setPauses([]);
    try {
      const found = await detectPauses(
        {
          backendUrl,
          inputPath: videoPath,
          minSilenceMs: settings.minSilenceMs,
          silenceDb: settings.silenceDb,
        },
        fetchImpl,
      );
      if (!mounted.current) return;
      setPauses(found);
      setStatus(detectedText(found.length));
    } catch (error) {
      console.error("Silence detection failed:", error);
      shell.getState().showMessage(detectionFailureAlert(error));
    } finally {
      if (mounted.current) setDetecting(false);
    }
  };

  const applyAsNew = () => {
    if (pauses.length === 0) return;
    const result = editor.getState().applySilenceTrimGroup({ sourceRanges: pauses, settings });
    setEditingId(result.groupId);
    setStatus(appliedText(result.appliedCount, result.groupId));
  };

  const reapply = () => {
    if (pauses.length === 0 || !editingGroup) return;
    const result = editor
      .getState()
      .applySilenceTrimGroup({ groupId: editingGroup.id, sourceRanges: pauses, settings });
    setStatus(reappliedText(result.groupId, result.appliedCount));
  };

  const load = (id: string) => {
    const group = groups.find((item) => item.id === id);
    if (!group) return;
    setEditingId(group.id);
    setPauses(group.sourceRanges);
    setSettings(group.settings);
    setStatus(loadedText(group.id));
  };

  const remove = (id: string) => {
    editor.getState().removeSilenceTrimGroup(id);
    if (editingId === id) setEditingId(null);
    setStatus(removedText(id));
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
              onCommit={(text) =>
                setSettings((current) => ({ ...current, [field.name]: settingFromField(field.name, text) }))
              }
            />
          </div>
        ))}
      </div>

      <button
        type="button"
        className="button button--primary"
        title="Scan the entire audio track for silent pauses"
        disabled={detecting || !videoPath}
        onClick={() => void detect()}
      >
        {detecting ? (
          <>
            <LoaderCircle size={14} className="panel-spinner" aria-hidden="true" />
            Detecting pauses...
          </>
        ) : (
          "Detect Pauses"
        )}
      </button>

      {status && (
        <p className="panel__status" role="status">
          {status}
        </p>
      )}

      {pauses.length > 0 && (
        <section className="silence-trimmer__detected" aria-label="Detected pauses">
          <h3 className="panel__heading">Detected {pauses.length} pause ranges</h3>
          <div className="silence-trimmer__apply">
            {editingGroup && (
              <button
                type="button"
                className="button"
                title="Re-apply this silence trim group with current settings"
                onClick={reapply}
              >
                Reapply Group
              </button>
            )}
            <button
              type="button"
              className="button button--primary"
              title="Create a new silence trim group from detected pauses"
              onClick={applyAsNew}
            >
              Apply As New Group
            </button>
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
            {groups.map((group) => (
              <li
                key={group.id}
                className={`silence-group${group.id === editingGroup?.id ? " silence-group--editing" : ""}`}
                aria-current={group.id === editingGroup?.id ? "true" : undefined}
              >
                <div className="silence-group__text">
                  <span className="silence-group__id">{group.id}</span>
                  <span className="silence-group__counts">
                    {cutsPerGroup.get(group.id) ?? 0} cuts · {group.sourceRanges.length} source pauses
                  </span>
                </div>
                <IconButton
                  title="Edit and reapply this group"
                  label={`Edit ${group.id}`}
                  onClick={() => load(group.id)}
                >
                  <Pencil size={14} />
                </IconButton>
                <IconButton
                  title="Delete all cuts from this group"
                  label={`Delete ${group.id}`}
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

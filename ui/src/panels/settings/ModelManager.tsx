// Downloaded speech models and language-model files: listed with their sizes each time the
// panel opens, deleted one at a time after the user confirms. Also names the speech engine
// that transcription uses, since model names apply only to faster-whisper.

import { HardDrive, RefreshCw, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import type { ModelInfo } from "../../core/hostBridge";
import { Modal } from "../../shell/Modal";
import { useServices } from "../../shell/ShellContext";
import { SpeechEngineNote } from "../../shell/SpeechEngineNote";
import { IconButton } from "../IconButton";
import { deletionNote, formatModelSize, modelKindText } from "./settingsRules";

function useModelList() {
  const { bridge } = useServices();
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    let list: ModelInfo[] = [];
    try {
      const answer = await bridge.listModels();
      list = Array.isArray(answer) ? answer : [];
    } catch (error) {
      console.warn("Could not list the downloaded models:", error);
    }
    if (!mounted.current) return;
    setModels(list);
    setLoading(false);
  }, [bridge]);

  useEffect(() => {
    void load();
  }, [load]);

  const refresh = () => {
    setLoading(true);
    void load();
  };

  return { models, setModels, loading, refresh, mounted };
}

export function ModelManager() {
  const { bridge } = useServices();
  const { models, setModels, loading, refresh, mounted } = useModelList();
  const [confirming, setConfirming] = useState<ModelInfo | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  // The state above lags a render behind; this stops a second deletion at once.
  const deletingRef = useRef<string | null>(null);

  const remove = async (model: ModelInfo) => {
    if (deletingRef.current !== null) return;
    deletingRef.current = model.path;
    setDeleting(model.path);
    try {
      await bridge.deleteModel(model.path);
      if (mounted.current) setModels((list) => list.filter((entry) => entry.path !== model.path));
    } catch (error) {
      console.warn(`Could not delete the model ${model.path}:`, error);
    } finally {
      deletingRef.current = null;
      if (mounted.current) setDeleting(null);
    }
  };

  return (
    <div className="panel-box">
      <h3 className="panel-box__title model-manager__title">
        <HardDrive size={15} aria-hidden="true" />
        Manage Models
        <span className="model-manager__refresh">
          <IconButton
            title="Refresh list of downloaded models"
            label="Refresh"
            disabled={loading}
            onPress={refresh}
          >
            <RefreshCw size={14} className={loading ? "panel-spin" : undefined} />
          </IconButton>
        </span>
      </h3>
      <p className="panel__note">
        Downloaded Whisper transcription models, the built-in language model and LLM files.
      </p>
      <SpeechEngineNote className="speech-engine" />
      {models.length === 0 ? (
        <p className="panel-empty">No downloaded models found.</p>
      ) : (
        <ul className="panel-list" aria-label="Downloaded models">
          {models.map((model) => (
            <li key={model.path} className="model-row">
              <span className="model-row__text">
                <span className="model-row__name" title={model.path}>
                  {model.name}
                </span>
                <span className="model-row__details">
                  {formatModelSize(model.size_bytes)} · {modelKindText(model.kind)}
                </span>
              </span>
              <IconButton
                title="Delete model"
                label={`Delete model ${model.name}`}
                danger
                disabled={deleting === model.path}
                onPress={() => {
                  if (deletingRef.current === null) setConfirming(model);
                }}
              >
                <Trash2 size={14} />
              </IconButton>
            </li>
          ))}
        </ul>
      )}
      {confirming && (
        <Modal
          title="Delete model?"
          escapeDismisses
          onDismiss={() => setConfirming(null)}
          buttons={[
            { label: "Cancel", onPress: () => setConfirming(null), primary: true },
            {
              label: "Delete",
              onPress: () => {
                setConfirming(null);
                void remove(confirming);
              },
            },
          ]}
        >
          Delete <strong>{confirming.name}</strong> ({formatModelSize(confirming.size_bytes)}) from disk?
          {deletionNote(confirming)}
        </Modal>
      )}
    </div>
  );
}

// The "AI Tools" side panel: filler words, clip suggestions and reprocessing, each in its
// tab, with the provider in use and its settings at the top. The tab, the error and the
// clip being exported are the panel's own and start afresh each time it opens; results
// live in the AI settings store.

import { ChevronDown, ChevronUp, Film, RefreshCw, Settings2, Sparkles, type LucideIcon } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { usePanelActions } from "../actions";
import { useEditor, useServices, useShell } from "../shell/ShellContext";
import { createAiActions } from "./aiActions";
import type { ClipSuggestion } from "./aiResults";
import { applyFillerWord, dismissFillerWord, exportSuggestedClip, type ClipExportDeps } from "./aiFlows";
import { ClipsTab } from "./ClipsTab";
import { FillerTab, type FillerActions } from "./FillerTab";
import { DefaultProviderSection, providerCaption, ProviderSettingsSection } from "./ProviderSettings";
import { ReprocessTab } from "./ReprocessTab";
import "./ai.css";

export type AiTab = "filler" | "clips" | "reprocess";

const TABS: ReadonlyArray<{ id: AiTab; label: string; title: string; icon: LucideIcon }> = [
  {
    id: "filler",
    label: "Filler Words",
    title: "Detect and remove filler words from transcript",
    icon: Sparkles,
  },
  { id: "clips", label: "Create Clips", title: "Find the best segments for social media clips", icon: Film },
  {
    id: "reprocess",
    label: "Reprocess",
    title: "Re-run transcription with a different Whisper model",
    icon: RefreshCw,
  },
];

function ProviderLine({ open, toggle }: { open: boolean; toggle(): void }) {
  const { aiSettings } = useServices();
  const provider = useStore(aiSettings, (state) => state.defaultProvider);
  const model = useStore(aiSettings, (state) => state.providers[state.defaultProvider].model);
  return (
    <div className="ai-provider-line">
      <span className="ai-provider-line__text">
        {providerCaption(provider)}
        {model && <span className="ai-provider-line__model"> · {model}</span>}
      </span>
      <button
        type="button"
        className="button ai-small-button"
        aria-expanded={open}
        title="Choose the language model and enter its connection settings"
        onClick={toggle}
      >
        <Settings2 size={14} aria-hidden /> Provider
        {open ? <ChevronUp size={14} aria-hidden /> : <ChevronDown size={14} aria-hidden />}
      </button>
    </div>
  );
}

function ProviderDetails() {
  const services = useServices();
  const backendUrl = useEditor((state) => state.backendUrl);
  return (
    <div className="ai-provider-details">
      <DefaultProviderSection store={services.aiSettings} />
      <ProviderSettingsSection store={services.aiSettings} backendUrl={backendUrl} fetch={services.fetch} />
    </div>
  );
}

export function AiPanel() {
  const { editor, aiSettings, fetch } = useServices();
  const [actions] = useState(() => createAiActions({ editor, ai: aiSettings, fetch }));
  return usePanelActions(actions) ? <AiPanelContent /> : null;
}

function AiPanelContent() {
  const services = useServices();
  const { aiSettings: ai, editor, shell, player } = services;
  const words = useEditor((state) => state.words);
  const whisperModel = useShell((state) => state.chosenModel);
  const customFillerWords = useStore(ai, (state) => state.customFillerWords);
  const fillerResult = useStore(ai, (state) => state.fillerResult);
  const clipSuggestions = useStore(ai, (state) => state.clipSuggestions);
  const isProcessing = useStore(ai, (state) => state.isProcessing);
  const processingMessage = useStore(ai, (state) => state.processingMessage);
  const error = useStore(ai, (state) => state.requestError);

  const [tab, setTab] = useState<AiTab>("filler");
  const [exporting, setExporting] = useState<number | null>(null);
  const [providerOpen, setProviderOpen] = useState(false);
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    // A failure from before the panel was closed is not shown again.
    ai.getState().setRequestError(null);
    return () => {
      open.current = false;
    };
  }, [ai]);

  const deps: ClipExportDeps = useMemo(
    () => ({ editor, ai, fetch: services.fetch, showMessage: (text) => shell.getState().showMessage(text) }),
    [editor, ai, services.fetch, shell],
  );
  const run = useCallback((actionId: string) => void services.actions.run(actionId), [services.actions]);

  const seekTo = useCallback(
    (time: number) => {
      if (player.element) player.seek(time);
      else editor.getState().setCurrentTime(time);
    },
    [player, editor],
  );

  const fillerActions: FillerActions = useMemo(
    () => ({
      apply: (index) => applyFillerWord(deps, index),
      dismiss: (index) => dismissFillerWord(deps, index),
      seek: (index) => {
        const word = editor.getState().words[index];
        if (word) seekTo(word.start);
      },
      setCustomFillerWords: (text) => ai.getState().setCustomFillerWords(text),
      flag: (indices) => shell.getState().setFlaggedWords(indices),
    }),
    [deps, ai, editor, shell, seekTo],
  );

  const preview = (clip: ClipSuggestion) => {
    seekTo(clip.startTime);
    const element = player.element;
    if (element?.paused) {
      element.play().catch((reason: unknown) => {
        if (!(reason instanceof DOMException && reason.name === "AbortError")) services.reportError(reason);
      });
    }
  };

  const exportClip = async (position: number) => {
    const clip = clipSuggestions[position];
    if (!clip || exporting !== null || !editor.getState().videoPath) return;
    setExporting(position);
    try {
      await exportSuggestedClip(deps, clip);
    } finally {
      if (open.current) setExporting(null);
    }
  };

  return (
    <div className="ai-panel">
      <h2 className="ai-panel__title">AI Tools</h2>
      <ProviderLine open={providerOpen} toggle={() => setProviderOpen((value) => !value)} />
      {providerOpen && <ProviderDetails />}
      <div className="ai-tabs" role="tablist" aria-label="AI tools">
        {TABS.map(({ id, label, title, icon: Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={`ai-tabs__tab${tab === id ? " ai-tabs__tab--active" : ""}`}
            title={title}
            onClick={() => {
              // A failure belongs to the tab whose request made it.
              if (id !== tab) ai.getState().setRequestError(null);
              setTab(id);
            }}
          >
            <Icon size={14} aria-hidden /> {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="ai-panel__body">
        {tab === "filler" && (
          <FillerTab
            words={words}
            customFillerWords={customFillerWords}
            result={fillerResult}
            isProcessing={isProcessing}
            processingMessage={processingMessage}
            error={error}
            actions={fillerActions}
            run={run}
          />
        )}
        {tab === "clips" && (
          <ClipsTab
            clips={clipSuggestions}
            isProcessing={isProcessing}
            processingMessage={processingMessage}
            error={error}
            exporting={exporting}
            run={run}
            preview={preview}
            exportClip={(position) => void exportClip(position)}
          />
        )}
        {tab === "reprocess" && (
          <ReprocessTab
            whisperModel={whisperModel}
            setWhisperModel={(name) => shell.getState().setChosenModel(name)}
          />
        )}
      </div>
    </div>
  );
}

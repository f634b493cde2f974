// The provider settings as sections a panel can mount: the choice of the default provider,
// what the built-in provider does, and the connection settings of the three others. Every edit writes through at once;
// the store persists it and keeps the keys protected.

import { Bot, Brain, Cloud, Laptop, Loader2, RefreshCw, type LucideIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { PROVIDER_NAMES, type ProviderName } from "./aiSettings";
import type { AiSettingsStore } from "./aiSettingsStore";
import { builtinModelText, fetchBuiltinModel, type BuiltinModelStatus } from "./builtinModel";
import { useOllamaModels } from "./useOllamaModels";
import "./ai.css";

/** What the built-in provider does, said plainly. */
export const BUILTIN_DESCRIPTION =
  "Runs on this computer: finds hesitations, repeats, false starts and asides like \u201cyou know\u201d; a small language model on this computer picks and names clips of whole sentences. No account or server needed.";

/** The built-in model's state, asked of the service when the view opens and when its address changes. */
function useBuiltinModel(backendUrl: string, fetchImpl: typeof fetch): BuiltinModelStatus | null | undefined {
  const [status, setStatus] = useState<BuiltinModelStatus | null | undefined>(undefined);
  useEffect(() => {
    let current = true;
    void fetchBuiltinModel({ backendUrl, fetch: fetchImpl }).then((answer) => {
      if (current) setStatus(answer);
    });
    return () => {
      current = false;
    };
  }, [backendUrl, fetchImpl]);
  return status;
}

const PROVIDER_LOOK: Record<ProviderName, { icon: LucideIcon; description: string }> = {
  builtin: { icon: Laptop, description: "Works on this computer, no account or server needed" },
  ollama: { icon: Bot, description: "Use a local Ollama instance" },
  openai: { icon: Cloud, description: "Use OpenAI's API (requires API key)" },
  claude: { icon: Brain, description: "Use Anthropic's Claude API (requires API key)" },
};

const PROVIDER_CAPTIONS: Record<ProviderName, string> = {
  builtin: "Built-in (offline)",
  ollama: "Ollama",
  openai: "OpenAI",
  claude: "Claude",
};

/** The provider's name as its makers write it. */
export const providerCaption = (provider: ProviderName) => PROVIDER_CAPTIONS[provider];

export interface DefaultProviderSectionProps {
  store: AiSettingsStore;
}

export function DefaultProviderSection({ store }: DefaultProviderSectionProps) {
  const current = useStore(store, (state) => state.defaultProvider);
  return (
    <section className="ai-settings-section" aria-label="Default AI Provider">
      <h3 className="ai-settings-section__title">Default AI Provider</h3>
      <div className="ai-provider-choice">
        {PROVIDER_NAMES.map((provider) => {
          const { icon: Icon, description } = PROVIDER_LOOK[provider];
          const caption = providerCaption(provider);
          return (
            <button
              key={provider}
              type="button"
              className={`ai-provider-choice__button${provider === current ? " ai-provider-choice__button--active" : ""}`}
              aria-pressed={provider === current}
              title={`Use ${caption} for AI features — ${description}`}
              onClick={() => store.getState().setDefaultProvider(provider)}
            >
              <Icon size={18} aria-hidden />
              {caption}
            </button>
          );
        })}
      </div>
    </section>
  );
}

interface TextSettingProps {
  label: string;
  /** The field's accessible name, when the label alone is ambiguous in the panel. */
  name: string;
  value: string;
  placeholder: string;
  title: string;
  secret?: boolean;
  onChange(value: string): void;
}

function TextSetting({ label, name, value, placeholder, title, secret = false, onChange }: TextSettingProps) {
  return (
    <label className="ai-field">
      <span className="ai-field__label">{label}</span>
      <input
        className="ai-field__input"
        type={secret ? "password" : "text"}
        aria-label={name}
        value={value}
        placeholder={placeholder}
        title={title}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}

function OllamaModelField({ store, models }: { store: AiSettingsStore; models: readonly string[] }) {
  const model = useStore(store, (state) => state.providers.ollama.model);
  const title = "Which Ollama model to use for AI features";
  const change = (value: string) => store.getState().setProviderConfig("ollama", { model: value });
  if (models.length === 0) {
    return (
      <input
        className="ai-field__input"
        type="text"
        aria-label="Ollama Model"
        value={model}
        placeholder="llama3"
        title={title}
        spellCheck={false}
        onChange={(event) => change(event.target.value)}
      />
    );
  }
  // A model set earlier that Ollama no longer lists stays choosable, so the list does not change it.
  const choices = models.includes(model) || model === "" ? models : [model, ...models];
  return (
    <select
      className="ai-field__input"
      aria-label="Ollama Model"
      value={model}
      title={title}
      onChange={(event) => change(event.target.value)}
    >
      {choices.map((name) => (
        <option key={name} value={name}>
          {name}
        </option>
      ))}
    </select>
  );
}

export interface ProviderSettingsSectionProps {
  store: AiSettingsStore;
  /** The processing service's address (`EditorStore.backendUrl`); the model list is fetched anew when it changes. */
  backendUrl: string;
  /** The HTTP client for the processing service. */
  fetch: typeof fetch;
}

export function ProviderSettingsSection({
  store,
  backendUrl,
  fetch: fetchImpl,
}: ProviderSettingsSectionProps) {
  const providers = useStore(store, (state) => state.providers);
  const ollama = useOllamaModels(backendUrl, fetchImpl);
  const builtinModel = useBuiltinModel(backendUrl, fetchImpl);
  const set = store.getState().setProviderConfig;

  return (
    <section className="ai-settings-section" aria-label="AI Settings">
      <h3 className="ai-settings-section__title">AI Settings</h3>

      <div className="ai-provider-box">
        <h4 className="ai-provider-box__title">
          <Laptop size={16} aria-hidden /> {providerCaption("builtin")}
        </h4>
        <p className="ai-provider-box__note">{BUILTIN_DESCRIPTION}</p>
        {builtinModel !== undefined && (
          <p className="ai-provider-box__note" aria-label="Built-in model">
            {builtinModelText(builtinModel)}
          </p>
        )}
      </div>

      <div className="ai-provider-box">
        <h4 className="ai-provider-box__title">
          <Bot size={16} aria-hidden /> Ollama (Local)
        </h4>
        <TextSetting
          label="Base URL"
          name="Ollama Base URL"
          value={providers.ollama.baseUrl ?? ""}
          placeholder="http://localhost:11434"
          title="URL of your Ollama instance — http://localhost:11434 by default"
          onChange={(baseUrl) => set("ollama", { baseUrl })}
        />
        <div className="ai-field">
          <span className="ai-field__label ai-field__label--with-action">
            Model
            <button
              type="button"
              className="ai-icon-button"
              title="Refresh available Ollama models"
              aria-label="Refresh available Ollama models"
              disabled={ollama.loading}
              onClick={ollama.refresh}
            >
              {ollama.loading ? (
                <Loader2 size={14} className="ai-spin" aria-hidden />
              ) : (
                <RefreshCw size={14} aria-hidden />
              )}
            </button>
          </span>
          <OllamaModelField store={store} models={ollama.models} />
        </div>
      </div>

      <div className="ai-provider-box">
        <h4 className="ai-provider-box__title">
          <Cloud size={16} aria-hidden /> OpenAI
        </h4>
        <TextSetting
          label="API Key"
          name="OpenAI API Key"
          secret
          value={providers.openai.apiKey ?? ""}
          placeholder="sk-..."
          title="Your OpenAI API key — stored encrypted on your machine"
          onChange={(apiKey) => set("openai", { apiKey })}
        />
        <TextSetting
          label="Model"
          name="OpenAI Model"
          value={providers.openai.model}
          placeholder="gpt-4o"
          title="OpenAI model to use (e.g. gpt-4o, gpt-4o-mini)"
          onChange={(model) => set("openai", { model })}
        />
      </div>

      <div className="ai-provider-box">
        <h4 className="ai-provider-box__title">
          <Brain size={16} aria-hidden /> Claude (Anthropic)
        </h4>
        <TextSetting
          label="API Key"
          name="Claude API Key"
          secret
          value={providers.claude.apiKey ?? ""}
          placeholder="sk-ant-..."
          title="Your Anthropic Claude API key — stored encrypted on your machine"
          onChange={(apiKey) => set("claude", { apiKey })}
        />
        <TextSetting
          label="Model"
          name="Claude Model"
          value={providers.claude.model}
          placeholder="claude-sonnet-4-20250514"
          title="Claude model to use (e.g. claude-sonnet-4-20250514)"
          onChange={(model) => set("claude", { model })}
        />
      </div>
    </section>
  );
}

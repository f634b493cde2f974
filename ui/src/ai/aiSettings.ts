// The language-model provider settings as data: the providers and their defaults, the
// persisted form (which never holds an API key) and reading it back. No store, no host.

/** The built-in provider works on this computer without a language model, key or server. */
export const PROVIDER_NAMES = ["builtin", "ollama", "openai", "claude"] as const;
export type ProviderName = (typeof PROVIDER_NAMES)[number];
/** The providers that need an API key; their keys are kept as protected entries. */
export const KEYED_PROVIDERS = ["openai", "claude"] as const;
export type KeyedProvider = (typeof KEYED_PROVIDERS)[number];

export interface ProviderConfig {
  provider: ProviderName;
  /** Empty for the built-in provider, which has no model to choose. */
  model: string;
  /** The Ollama entry only. */
  baseUrl?: string;
  /** The OpenAI and Claude entries only. */
  apiKey?: string;
}

export type Providers = Readonly<Record<ProviderName, ProviderConfig>>;

export interface PersistedAiSettings {
  providers: Providers;
  defaultProvider: ProviderName;
  customFillerWords: string;
}

export const AI_SETTINGS_KEY = "qprj-ai-settings";
export const AI_SETTINGS_VERSION = 0;
export const DEFAULT_OLLAMA_URL = "http://localhost:11434";

export const DEFAULT_PROVIDERS: Providers = Object.freeze({
  builtin: Object.freeze({ provider: "builtin", model: "" }),
  ollama: Object.freeze({ provider: "ollama", baseUrl: DEFAULT_OLLAMA_URL, model: "llama3" }),
  openai: Object.freeze({ provider: "openai", apiKey: "", model: "gpt-4o" }),
  claude: Object.freeze({ provider: "claude", apiKey: "", model: "claude-sonnet-4-20250514" }),
});

export const DEFAULT_AI_SETTINGS: PersistedAiSettings = Object.freeze({
  providers: DEFAULT_PROVIDERS,
  // The one provider that works on a fresh install: nothing to start, no account.
  defaultProvider: "builtin",
  customFillerWords: "",
});

export function isProviderName(value: unknown): value is ProviderName {
  return typeof value === "string" && (PROVIDER_NAMES as readonly string[]).includes(value);
}

export function isKeyedProvider(provider: ProviderName): provider is KeyedProvider {
  return (KEYED_PROVIDERS as readonly string[]).includes(provider);
}

/** The protected entry's name of a provider's key: "openai_apiKey", "claude_apiKey". */
export function apiKeyEntryName(provider: KeyedProvider): string {
  return `${provider}_apiKey`;
}

/**
 * An entry with exactly the fields its provider has: a base URL for Ollama, an API key for
 * OpenAI and Claude, nothing but its name for the built-in one. With `withKey` false the key
 * is written empty (the form that is persisted).
 */
export function cleanProviderConfig(
  provider: ProviderName,
  entry: Partial<ProviderConfig>,
  withKey: boolean,
): ProviderConfig {
  if (provider === "builtin") return { provider, model: "" };
  const fallback = DEFAULT_PROVIDERS[provider];
  const model = typeof entry.model === "string" ? entry.model : fallback.model;
  if (provider === "ollama") {
    const baseUrl = typeof entry.baseUrl === "string" ? entry.baseUrl : fallback.baseUrl;
    return { provider, baseUrl, model };
  }
  const apiKey = withKey && typeof entry.apiKey === "string" ? entry.apiKey : "";
  return { provider, apiKey, model };
}

/** The text stored under "qprj-ai-settings": the settings with both keys emptied. */
export function persistedText(settings: PersistedAiSettings): string {
  const providers = Object.fromEntries(
    PROVIDER_NAMES.map((name) => [name, cleanProviderConfig(name, settings.providers[name], false)]),
  );
  return JSON.stringify({
    state: {
      providers,
      defaultProvider: settings.defaultProvider,
      customFillerWords: settings.customFillerWords,
    },
    version: AI_SETTINGS_VERSION,
  });
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The settings stored as `text`, over the defaults. A stored form of another version, or one
 * that is not JSON, gives the defaults. A stored `providers` replaces the default one whole,
 * but each entry is read field by field, so a damaged or missing entry (settings saved before
 * the built-in provider existed have none for it) cannot leave a provider without its
 * fields, and a key found in it (written in the clear by an older build) is not taken:
 * keys come from their protected entries only, and the next write drops it from the text.
 */
export function readPersisted(text: string | null): PersistedAiSettings {
  if (text === null || text === "") return DEFAULT_AI_SETTINGS;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return DEFAULT_AI_SETTINGS;
  }
  if (!isRecord(stored)) return DEFAULT_AI_SETTINGS;
  if (typeof stored.version === "number" && stored.version !== AI_SETTINGS_VERSION)
    return DEFAULT_AI_SETTINGS;
  const state = stored.state;
  if (!isRecord(state)) return DEFAULT_AI_SETTINGS;

  let providers = DEFAULT_PROVIDERS;
  if (isRecord(state.providers)) {
    const given = state.providers;
    providers = Object.fromEntries(
      PROVIDER_NAMES.map((name) => {
        const entry = isRecord(given[name]) ? (given[name] as Partial<ProviderConfig>) : {};
        return [name, cleanProviderConfig(name, entry, false)];
      }),
    ) as Record<ProviderName, ProviderConfig>;
  }
  return {
    providers,
    defaultProvider: isProviderName(state.defaultProvider)
      ? state.defaultProvider
      : DEFAULT_AI_SETTINGS.defaultProvider,
    customFillerWords:
      typeof state.customFillerWords === "string"
        ? state.customFillerWords
        : DEFAULT_AI_SETTINGS.customFillerWords,
  };
}

/** The texts of the API keys in use, for blanking them out of any message. */
export function apiKeysOf(providers: Providers): string[] {
  return KEYED_PROVIDERS.map((name) => providers[name].apiKey ?? "").filter((key) => key !== "");
}

/** The text with every occurrence of the given secrets replaced by "***". */
export function redactSecrets(text: string, secrets: readonly string[]): string {
  let redacted = text;
  for (const secret of secrets) if (secret !== "") redacted = redacted.split(secret).join("***");
  return redacted;
}

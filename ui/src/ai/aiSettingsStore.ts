// The AI settings store: which language-model provider the AI features use and how to
// reach each one, the custom filler words, and the AI panel's latest results. A store of
// its own beside the editor store, outside the undo history. The shell makes one per
// window and passes it down.
//
// The settings persist under "qprj-ai-settings" on every change; the API keys never enter
// that text: each lives in its protected entry (see protectedValues.ts) and is read back
// by `hydrateKeys` when the store is made.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { HostBridge } from "../core/hostBridge";
import { readItem, writeItem, type SettingsStore } from "../core/store/settingsStore";
import {
  AI_SETTINGS_KEY,
  apiKeyEntryName,
  cleanProviderConfig,
  isKeyedProvider,
  isProviderName,
  KEYED_PROVIDERS,
  persistedText,
  readPersisted,
  type KeyedProvider,
  type ProviderConfig,
  type ProviderName,
  type Providers,
} from "./aiSettings";
import type { ClipSuggestion, FillerResult } from "./aiResults";
import { createProtectedValues } from "./protectedValues";

export interface AiSettingsFields {
  providers: Providers;
  defaultProvider: ProviderName;
  customFillerWords: string;
  fillerResult: FillerResult | null;
  clipSuggestions: ClipSuggestion[];
  isProcessing: boolean;
  processingMessage: string;
  /** The failure of the latest filler or clip request, until the next starts; the panel clears it when it opens. */
  requestError: string | null;
}

export interface AiSettingsOperations {
  /** Merges the changes into the provider's entry; a change of `apiKey` (also to empty) is saved protected. */
  setProviderConfig(provider: ProviderName, changes: Partial<ProviderConfig>): void;
  setDefaultProvider(provider: ProviderName): void;
  setCustomFillerWords(text: string): void;
  setFillerResult(result: FillerResult | null): void;
  setClipSuggestions(clips: ClipSuggestion[]): void;
  setProcessing(processing: boolean, message?: string): void;
  setRequestError(message: string | null): void;
  /** Reads both API keys from their protected entries into the OpenAI and Claude entries. */
  hydrateKeys(): Promise<void>;
  saveProtectedValue(name: string, value: string): Promise<void>;
  loadProtectedValue(name: string): Promise<string>;
}

export type AiSettingsState = AiSettingsFields & AiSettingsOperations;
export type AiSettingsStore = StoreApi<AiSettingsState>;

export interface AiSettingsStoreOptions {
  settings: SettingsStore;
  bridge: Pick<HostBridge, "encryptString" | "decryptString">;
}

const persistedChanged = (a: AiSettingsFields, b: AiSettingsFields) =>
  a.providers !== b.providers ||
  a.defaultProvider !== b.defaultProvider ||
  a.customFillerWords !== b.customFillerWords;

/** Reads the stored settings; call `hydrateKeys` afterwards to bring the keys back. */
export function createAiSettingsStore({ settings, bridge }: AiSettingsStoreOptions): AiSettingsStore {
  const protectedValues = createProtectedValues(settings, bridge);
  // Keys typed before the stored ones came back are newer; hydration leaves them alone.
  const keysTyped = new Set<KeyedProvider>();

  const store = createStore<AiSettingsState>()((set, get) => ({
    ...readPersisted(readItem(settings, AI_SETTINGS_KEY)),
    fillerResult: null,
    clipSuggestions: [],
    isProcessing: false,
    processingMessage: "",
    requestError: null,

    setProviderConfig: (provider, changes) => {
      if (!isProviderName(provider) || typeof changes !== "object" || changes === null) return;
      const providers = get().providers;
      const entry = cleanProviderConfig(provider, { ...providers[provider], ...changes }, true);
      set({ providers: { ...providers, [provider]: entry } });
      if (isKeyedProvider(provider) && typeof changes.apiKey === "string") {
        keysTyped.add(provider);
        void protectedValues.save(apiKeyEntryName(provider), changes.apiKey);
      }
    },
    setDefaultProvider: (provider) => {
      // A failure of the provider used before says nothing about this one.
      if (isProviderName(provider)) set({ defaultProvider: provider, requestError: null });
    },
    setCustomFillerWords: (text) => {
      if (typeof text === "string") set({ customFillerWords: text });
    },
    setFillerResult: (result) => set({ fillerResult: result }),
    setClipSuggestions: (clips) => set({ clipSuggestions: Array.isArray(clips) ? clips : [] }),
    setProcessing: (processing, message) =>
      set({ isProcessing: processing, processingMessage: message ?? "" }),

    setRequestError: (message) => set({ requestError: message }),

    hydrateKeys: async () => {
      const keys = await Promise.all(
        KEYED_PROVIDERS.map((provider) => protectedValues.load(apiKeyEntryName(provider))),
      );
      const providers = { ...get().providers };
      KEYED_PROVIDERS.forEach((provider, position) => {
        if (!keysTyped.has(provider))
          providers[provider] = { ...providers[provider], apiKey: keys[position] };
      });
      set({ providers });
    },
    saveProtectedValue: (name, value) => protectedValues.save(name, value),
    loadProtectedValue: (name) => protectedValues.load(name),
  }));

  store.subscribe((state, previous) => {
    if (persistedChanged(state, previous)) writeItem(settings, AI_SETTINGS_KEY, persistedText(state));
  });
  return store;
}

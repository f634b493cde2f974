import { afterEach, describe, expect, it, vi } from "vitest";
import { createMemorySettings, type SettingsStore } from "../core/store/settingsStore";
import { AI_SETTINGS_KEY, DEFAULT_PROVIDERS, readPersisted } from "./aiSettings";
import { createAiSettingsStore } from "./aiSettingsStore";
import { PROTECTED_PREFIX } from "./protectedValues";
import { createFakeKeyBridge, releaseEncryption, seal, type FakeKeyBridge } from "./testing/fakeKeyBridge";

const OPENAI_ENTRY = `${PROTECTED_PREFIX}openai_apiKey`;
const CLAUDE_ENTRY = `${PROTECTED_PREFIX}claude_apiKey`;
const KEY = "sk-test-4f9a2b7c";

/** Lets pending protection calls and their continuations run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function startStore(settings: SettingsStore, bridge: FakeKeyBridge = createFakeKeyBridge()) {
  const store = createAiSettingsStore({ settings, bridge });
  await store.getState().hydrateKeys();
  return store;
}

afterEach(() => vi.restoreAllMocks());

describe("the AI settings store", () => {
  it("starts with the defaults when nothing is stored", async () => {
    const state = (await startStore(createMemorySettings())).getState();
    expect(state.providers).toEqual(DEFAULT_PROVIDERS);
    expect(state.defaultProvider).toBe("builtin");
    expect(state.providers.builtin).toEqual({ provider: "builtin", model: "" });
    expect(state.customFillerWords).toBe("");
  });

  it("brings a typed key back after a restart without ever writing it in the settings text", async () => {
    const settings = createMemorySettings();
    const bridge = createFakeKeyBridge();
    const store = await startStore(settings, bridge);
    store.getState().setProviderConfig("openai", { apiKey: KEY });
    store.getState().setProviderConfig("ollama", { model: "mistral" });
    store.getState().setDefaultProvider("openai");
    store.getState().setCustomFillerWords("okay, alright");
    await settle();

    expect(bridge.encryptCalls).toEqual([KEY]);
    expect(settings.getItem(OPENAI_ENTRY)).toBe(seal(KEY));
    const text = settings.getItem(AI_SETTINGS_KEY) ?? "";
    expect(text).not.toContain(KEY);
    expect(JSON.parse(text)).toEqual({
      state: {
        providers: {
          builtin: { provider: "builtin", model: "" },
          ollama: { provider: "ollama", baseUrl: "http://localhost:11434", model: "mistral" },
          openai: { provider: "openai", apiKey: "", model: "gpt-4o" },
          claude: { provider: "claude", apiKey: "", model: "claude-sonnet-4-20250514" },
        },
        defaultProvider: "openai",
        customFillerWords: "okay, alright",
      },
      version: 0,
    });

    const restarted = (await startStore(settings, createFakeKeyBridge())).getState();
    expect(restarted.providers.openai.apiKey).toBe(KEY);
    expect(restarted.providers.ollama.model).toBe("mistral");
    expect(restarted.defaultProvider).toBe("openai");
    expect(restarted.customFillerWords).toBe("okay, alright");
  });

  it("removes the protected entry when the key field is emptied", async () => {
    const settings = createMemorySettings({ [CLAUDE_ENTRY]: seal(KEY) });
    const store = await startStore(settings);
    expect(store.getState().providers.claude.apiKey).toBe(KEY);
    store.getState().setProviderConfig("claude", { apiKey: "" });
    await settle();
    expect(settings.getItem(CLAUDE_ENTRY)).toBeNull();
    expect((await startStore(settings)).getState().providers.claude.apiKey).toBe("");
  });

  it("keeps the latest key when earlier protection calls finish later", async () => {
    const settings = createMemorySettings();
    const bridge = createFakeKeyBridge();
    const store = await startStore(settings, bridge);
    bridge.holdEncryptions = true;
    for (const text of ["s", "sk", "sk-9"]) store.getState().setProviderConfig("openai", { apiKey: text });
    await settle();
    releaseEncryption(bridge, 2);
    await settle();
    releaseEncryption(bridge, 0);
    releaseEncryption(bridge, 1);
    await settle();
    expect(settings.getItem(OPENAI_ENTRY)).toBe(seal("sk-9"));

    // Emptying the field wins over a protection still on its way.
    store.getState().setProviderConfig("openai", { apiKey: "sk-90" });
    store.getState().setProviderConfig("openai", { apiKey: "" });
    await settle();
    releaseEncryption(bridge, 3);
    await settle();
    expect(settings.getItem(OPENAI_ENTRY)).toBeNull();
  });

  it("keeps the previous entry when protection fails, and the new key for this run", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const settings = createMemorySettings({ [OPENAI_ENTRY]: seal("sk-old") });
    const bridge = createFakeKeyBridge();
    const store = await startStore(settings, bridge);
    bridge.encryptError = new Error(`Secret store unavailable while protecting ${KEY}`);
    store.getState().setProviderConfig("openai", { apiKey: KEY });
    await settle();
    expect(settings.getItem(OPENAI_ENTRY)).toBe(seal("sk-old"));
    expect(store.getState().providers.openai.apiKey).toBe(KEY);
    expect(JSON.stringify(vi.mocked(console.warn).mock.calls)).not.toContain(KEY);
  });

  it("reads an entry that cannot be unprotected as an empty key and leaves it in place", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const settings = createMemorySettings({ [OPENAI_ENTRY]: "garbage" });
    const store = await startStore(settings);
    expect(store.getState().providers.openai.apiKey).toBe("");
    expect(settings.getItem(OPENAI_ENTRY)).toBe("garbage");
  });

  it("does not let the stored key overwrite one typed while it was being read", async () => {
    const settings = createMemorySettings({ [OPENAI_ENTRY]: seal("sk-stored") });
    const store = createAiSettingsStore({ settings, bridge: createFakeKeyBridge() });
    store.getState().setProviderConfig("claude", { model: "claude-x" });
    const hydration = store.getState().hydrateKeys();
    store.getState().setProviderConfig("openai", { apiKey: "sk-typed" });
    await hydration;
    expect(store.getState().providers.openai.apiKey).toBe("sk-typed");
    expect(store.getState().providers.claude.model).toBe("claude-x");
  });

  it("keeps the results and the processing flag out of the settings text", async () => {
    const settings = createMemorySettings();
    const store = await startStore(settings);
    const before = settings.getItem(AI_SETTINGS_KEY);
    store.getState().setProcessing(true, "Detecting filler words...");
    store.getState().setFillerResult({ fillerWords: [{ index: 1, word: "um", reason: "Filler sound" }] });
    expect(settings.getItem(AI_SETTINGS_KEY)).toBe(before);
    store.getState().setProcessing(false);
    expect(store.getState().processingMessage).toBe("");
  });
});

describe("reading the stored settings", () => {
  const stored = (value: unknown) => JSON.stringify(value);
  const ollama = { provider: "ollama", baseUrl: "http://10.0.0.2:11434", model: "phi3" };

  it.each([
    ["nothing stored", null, DEFAULT_PROVIDERS.ollama],
    ["text that is not JSON", "{oops", DEFAULT_PROVIDERS.ollama],
    ["another version", stored({ state: { providers: { ollama } }, version: 1 }), DEFAULT_PROVIDERS.ollama],
    ["version 0", stored({ state: { providers: { ollama } }, version: 0 }), ollama],
    ["no version", stored({ state: { providers: { ollama } } }), ollama],
  ])("%s", (_case, text, expected) => {
    expect(readPersisted(text).providers.ollama).toEqual(expected);
  });

  it("fills a provider missing from the stored list with its defaults and ignores bad fields", () => {
    const settings = readPersisted(
      stored({
        state: { providers: { ollama }, defaultProvider: "gemini", customFillerWords: 7 },
        version: 0,
      }),
    );
    expect(settings.providers.claude).toEqual(DEFAULT_PROVIDERS.claude);
    expect(settings.defaultProvider).toBe("builtin");
    expect(settings.customFillerWords).toBe("");
  });

  // The form written before the built-in provider existed: three entries, the choice made then.
  const savedBefore = (defaultProvider: string) =>
    stored({
      state: {
        providers: {
          ollama,
          openai: { provider: "openai", apiKey: "", model: "gpt-4o-mini" },
          claude: { provider: "claude", apiKey: "", model: "claude-sonnet-4-20250514" },
        },
        defaultProvider,
        customFillerWords: "okay",
      },
      version: 0,
    });

  it.each(["ollama", "openai", "claude"])(
    "keeps %s as the provider of settings saved without the built-in one",
    async (provider) => {
      const settings = createMemorySettings({ [AI_SETTINGS_KEY]: savedBefore(provider) });
      const store = await startStore(settings);
      const state = store.getState();
      expect(state.defaultProvider).toBe(provider);
      expect(state.providers.builtin).toEqual(DEFAULT_PROVIDERS.builtin);
      expect(state.providers.ollama).toEqual(ollama);
      expect(state.customFillerWords).toBe("okay");

      // The next write holds the built-in entry too and still the old choice.
      state.setDefaultProvider("builtin");
      state.setDefaultProvider(provider as "ollama");
      const written = JSON.parse(settings.getItem(AI_SETTINGS_KEY) ?? "{}").state;
      expect(written.providers.builtin).toEqual({ provider: "builtin", model: "" });
      expect(written.defaultProvider).toBe(provider);
    },
  );

  it("keeps nothing but the name of a stored built-in entry", () => {
    const builtin = { provider: "builtin", model: "gpt-4o", apiKey: KEY, baseUrl: "http://x" };
    const settings = readPersisted(stored({ state: { providers: { builtin } }, version: 0 }));
    expect(settings.providers.builtin).toEqual({ provider: "builtin", model: "" });
  });

  it("never takes a key found in the clear, and the next write drops it", async () => {
    const openai = { provider: "openai", apiKey: KEY, model: "gpt-4o-mini" };
    const settings = createMemorySettings({
      [AI_SETTINGS_KEY]: stored({ state: { providers: { ollama, openai } }, version: 0 }),
    });
    const store = await startStore(settings);
    expect(store.getState().providers.openai).toEqual({
      provider: "openai",
      apiKey: "",
      model: "gpt-4o-mini",
    });
    store.getState().setCustomFillerWords("so");
    expect(settings.getItem(AI_SETTINGS_KEY)).not.toContain(KEY);
  });
});

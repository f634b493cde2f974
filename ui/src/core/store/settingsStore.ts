// The web view's persistent key-value settings store, and the preferences the editor
// store keeps in it.

import { clamp } from "../editDecisions/zoneRules";

export interface SettingsStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const ZONE_PREVIEW_PADDING_KEY = "quillora-zone-preview-padding-seconds";
export const DEFAULT_ZONE_PREVIEW_PADDING_SECONDS = 1;
export const MAX_ZONE_PREVIEW_PADDING_SECONDS = 10;

/** Settings kept only in memory, for places without a persistent store (tests, benchmarks). */
export function createMemorySettings(initial: Record<string, string> = {}): SettingsStore {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}

export function defaultSettingsStore(): SettingsStore {
  try {
    if (typeof localStorage !== "undefined" && localStorage !== null) return localStorage;
  } catch {
    // Storage can be refused by the web view's policy; preferences then last one run.
  }
  return createMemorySettings();
}

export function readItem(settings: SettingsStore, key: string): string | null {
  try {
    return settings.getItem(key);
  } catch (error) {
    console.warn(`Could not read setting ${key}:`, error);
    return null;
  }
}

export function writeItem(settings: SettingsStore, key: string, value: string): void {
  try {
    settings.setItem(key, value);
  } catch (error) {
    console.warn(`Could not store setting ${key}:`, error);
  }
}

export function clampPreviewPadding(seconds: number): number {
  return clamp(seconds, 0, MAX_ZONE_PREVIEW_PADDING_SECONDS);
}

/** Absent or empty gives the default; a finite number is clamped; anything else gives the default. */
export function readZonePreviewPadding(settings: SettingsStore): number {
  const text = readItem(settings, ZONE_PREVIEW_PADDING_KEY);
  if (text === null || text.trim() === "") return DEFAULT_ZONE_PREVIEW_PADDING_SECONDS;
  const value = Number(text);
  return Number.isFinite(value) ? clampPreviewPadding(value) : DEFAULT_ZONE_PREVIEW_PADDING_SECONDS;
}

/** A settings store that tells its listeners about every change made through it. */
export interface WatchedSettings extends SettingsStore {
  subscribe(listener: () => void): () => void;
  clear(): void;
}

/**
 * Wraps the settings so that views showing a preference redraw when another view changes
 * it (the web view's own "storage" event fires only in other windows).
 */
export function watchSettings(base: SettingsStore): WatchedSettings {
  const listeners = new Set<() => void>();
  const changed = () => listeners.forEach((listener) => listener());
  return {
    getItem: (key) => base.getItem(key),
    setItem: (key, value) => {
      base.setItem(key, value);
      changed();
    },
    removeItem: (key) => {
      base.removeItem(key);
      changed();
    },
    clear: () => {
      const clearable = base as Partial<Pick<Storage, "clear">>;
      if (typeof clearable.clear === "function") clearable.clear();
      changed();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

/** Calls the listener on changes made through a watched store; other stores never call it. */
export function subscribeToSettings(settings: SettingsStore, listener: () => void): () => void {
  const watched = settings as Partial<WatchedSettings>;
  return typeof watched.subscribe === "function" ? watched.subscribe(listener) : () => {};
}

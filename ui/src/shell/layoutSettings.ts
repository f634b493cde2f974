// Sizes of the resizable layout: the media pane's share of the upper area and the side
// panel's width, kept in the persistent settings as decimal text.

import { clamp } from "../core/editDecisions";
import type { SettingsStore } from "../core/store/settingsStore";

export const SPLIT_RATIO_KEY = "quillora:splitRatio";
export const SIDEBAR_WIDTH_KEY = "quillora:sidebarWidth";
export const DEFAULT_SPLIT_RATIO = 0.5;
export const DEFAULT_SIDEBAR_WIDTH = 320;
export const MIN_SPLIT_RATIO = 0.15;
export const MAX_SPLIT_RATIO = 0.85;
export const MIN_SIDEBAR_WIDTH = 180;
export const MAX_SIDEBAR_WIDTH = 600;
const SPLIT_KEY_STEP = 0.02;
const SIDEBAR_KEY_STEP_SHARE = 0.02;

function readStoredNumber(settings: SettingsStore, key: string, fallback: number): number {
  let text: string | null = null;
  try {
    text = settings.getItem(key);
  } catch {
    // Storage refused by the web view: the default layout serves.
  }
  if (text === null || text.trim() === "") return fallback;
  const value = Number(text);
  return Number.isFinite(value) && value !== 0 ? value : fallback;
}

/** The stored ratio as it stands; absent, 0 or unreadable gives 0.5. */
export const readSplitRatio = (settings: SettingsStore) =>
  readStoredNumber(settings, SPLIT_RATIO_KEY, DEFAULT_SPLIT_RATIO);

/** The stored width; absent, 0 or unreadable gives 320. */
export const readSidebarWidth = (settings: SettingsStore) =>
  readStoredNumber(settings, SIDEBAR_WIDTH_KEY, DEFAULT_SIDEBAR_WIDTH);

export function storeSize(settings: SettingsStore, key: string, value: number): void {
  try {
    settings.setItem(key, String(value));
  } catch (error) {
    console.warn(`Could not store setting ${key}:`, error);
  }
}

/** The ratio while the divider is dragged to pointer x over an area starting at left. */
export function splitRatioAt(pointerX: number, areaLeft: number, areaWidth: number): number {
  if (!(areaWidth > 0)) return DEFAULT_SPLIT_RATIO;
  return clamp((pointerX - areaLeft) / areaWidth, MIN_SPLIT_RATIO, MAX_SPLIT_RATIO);
}

/** The side panel's width while its divider is dragged to pointer x. */
export function sidebarWidthAt(pointerX: number, mainRight: number): number {
  return clamp(mainRight - pointerX, MIN_SIDEBAR_WIDTH, MAX_SIDEBAR_WIDTH);
}

/** Arrow Left (-1) and Arrow Right (+1) on the media/transcript divider. */
export function stepSplitRatio(ratio: number, direction: -1 | 1): number {
  return clamp(ratio + direction * SPLIT_KEY_STEP, MIN_SPLIT_RATIO, MAX_SPLIT_RATIO);
}

/** Arrow Up narrows (-1) and Arrow Down widens (+1) the side panel by 2 % of its width. */
export function stepSidebarWidth(width: number, direction: -1 | 1): number {
  return clamp(width * (1 + direction * SIDEBAR_KEY_STEP_SHARE), MIN_SIDEBAR_WIDTH, MAX_SIDEBAR_WIDTH);
}

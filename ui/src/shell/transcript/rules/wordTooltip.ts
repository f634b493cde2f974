// A word's low-confidence mark and its tooltip.

import type { Word } from "../../../core/documentTypes";
import { clamp } from "../../../core/editDecisions/zoneRules";
import { writeItem, type SettingsStore } from "../../../core/store/settingsStore";

export const CONFIDENCE_THRESHOLD_KEY = "quillora:confidenceThreshold";
/** The threshold for stored text that does not read as a number. */
export const FALLBACK_CONFIDENCE_THRESHOLD = 0.6;

/**
 * The stored threshold read as a number: absent or empty text reads as 0 (no word is
 * marked), text that is not a number as 0.6.
 */
export function readConfidenceThreshold(settings: SettingsStore): number {
  let text: string | null;
  try {
    text = settings.getItem(CONFIDENCE_THRESHOLD_KEY);
  } catch {
    text = null;
  }
  return confidenceThresholdFromText(text);
}

export function confidenceThresholdFromText(text: string | null): number {
  const value = Number(text ?? "");
  return Number.isNaN(value) ? FALLBACK_CONFIDENCE_THRESHOLD : value;
}

/** Stores the threshold clamped into 0 … 1; a value that is not a number stores 0. */
export function writeConfidenceThreshold(settings: SettingsStore, threshold: number): number {
  const value = Number.isFinite(threshold) ? clamp(threshold, 0, 1) : 0;
  writeItem(settings, CONFIDENCE_THRESHOLD_KEY, String(value));
  return value;
}

/** A recognised confidence below the threshold, on a word that no zone covers. */
export function isLowConfidence(word: Word, threshold: number, inAnyZone: boolean): boolean {
  const confidence = word.confidence;
  return typeof confidence === "number" && confidence > 0 && confidence < threshold && !inAnyZone;
}

export function wordTooltip(word: Word, lowConfidence: boolean): string {
  const confidence = word.confidence;
  const percent =
    typeof confidence === "number" && confidence !== 0 && Number.isFinite(confidence)
      ? `${Math.round(confidence * 100)}%`
      : "N/A";
  const warning = lowConfidence ? " ⚠️ Low confidence" : "";
  return `${word.start.toFixed(2)}s — confidence: ${percent}${warning} — Ctrl+click to seek, double-click to edit`;
}

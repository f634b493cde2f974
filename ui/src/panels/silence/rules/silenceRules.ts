// The silence trimmer's rules apart from its view: the fields' start values and entry
// rules, the texts it shows and how a detection failure is worded.

import type { PauseRange, SilenceTrimSettings } from "../../../core/documentTypes";
import { fieldNumber } from "../../shared/rules/fieldNumber";

export const DEFAULT_MIN_SILENCE_MS = 500;
export const DEFAULT_SILENCE_DB = -35;

export const DEFAULT_TRIM_SETTINGS: SilenceTrimSettings = {
  minSilenceMs: DEFAULT_MIN_SILENCE_MS,
  silenceDb: DEFAULT_SILENCE_DB,
  preBufferMs: 80,
  postBufferMs: 120,
};

/** Only so many detected pauses are listed; all of them are applied. */
export const MAX_LISTED_PAUSES = 50;

export type TrimSettingName = keyof SilenceTrimSettings;

/**
 * What each field stores for the text typed: a pause length or threshold of 0 means no
 * value (the default returns), a buffer of 0 is a real choice.
 */
export function settingFromField(name: TrimSettingName, text: string): number {
  switch (name) {
    case "minSilenceMs":
      return fieldNumber(text, { fallback: DEFAULT_MIN_SILENCE_MS, zeroIsBlank: true });
    case "silenceDb":
      return fieldNumber(text, { fallback: DEFAULT_SILENCE_DB, zeroIsBlank: true });
    case "preBufferMs":
    case "postBufferMs":
      return fieldNumber(text, { fallback: 0 });
  }
}

export function formatPause(pause: PauseRange): string {
  return `${pause.start.toFixed(2)}s - ${pause.end.toFixed(2)}s (${pause.duration.toFixed(2)}s)`;
}

const counted = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;
export const pausesText = (count: number) => counted(count, "pause", "pauses");
export const cutsText = (count: number) => counted(count, "cut", "cuts");

/**
 * The name a group goes by on screen: "Pass 1" for the first group of the list. Its id
 * ("trimgrp_1") is the document's, not the user's.
 */
export function groupLabel(groups: readonly { id: string }[], groupId: string): string {
  const index = groups.findIndex((group) => group.id === groupId);
  return index < 0 ? "this pass" : passLabel(index);
}

export const passLabel = (index: number) => `Pass ${index + 1}`;

export const detectedText = (count: number) => `Detected ${pausesText(count)}.`;
export const appliedText = (count: number, group: string) =>
  `Applied ${cutsText(count)} as ${group}. Undo will revert this pass in one step.`;
export const loadedText = (group: string) => `Loaded ${group} for editing. Adjust settings and reapply.`;
export const reappliedText = (group: string, count: number) => `Reapplied ${group} with ${cutsText(count)}.`;
export const removedText = (group: string) => `Removed all cuts of ${group}.`;

export const sameTrimSettings = (a: SilenceTrimSettings, b: SilenceTrimSettings) =>
  a.minSilenceMs === b.minSilenceMs &&
  a.silenceDb === b.silenceDb &&
  a.preBufferMs === b.preBufferMs &&
  a.postBufferMs === b.postBufferMs;

/** The alert for a failed detection; a failure without a text is an "Unknown error". */
export function detectionFailureAlert(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return `Silence detection failed: ${message || "Unknown error"}`;
}

/**
 * The failure of an answer that is not a success: "HTTP {status} {statusText}", the JSON
 * body's `detail` after " - " when it has one, and for 404 a hint that the service running
 * predates the endpoint.
 */
export function httpFailureMessage(status: number, statusText: string, body: string): string {
  let message = `HTTP ${status} ${statusText}`.trimEnd();
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === "object" && parsed !== null && "detail" in parsed) {
      const { detail } = parsed as { detail: unknown };
      message += ` - ${typeof detail === "string" ? detail : JSON.stringify(detail)}`;
    }
  } catch {
    // Not JSON: the status alone says what failed.
  }
  if (status === 404) message += " (endpoint missing: restart backend to load /audio/detect-silence)";
  return message;
}

/**
 * The pauses of the service's answer. An answer without `ranges` holds none; entries
 * without finite times are left out, since they would become cut zones.
 */
export function pausesOfAnswer(answer: unknown): PauseRange[] {
  const ranges =
    typeof answer === "object" && answer !== null ? (answer as { ranges?: unknown }).ranges : undefined;
  if (!Array.isArray(ranges)) return [];
  const pauses: PauseRange[] = [];
  for (const range of ranges) {
    if (typeof range !== "object" || range === null) continue;
    const { start, end, duration } = range as Record<string, unknown>;
    if (
      typeof start !== "number" ||
      typeof end !== "number" ||
      !Number.isFinite(start) ||
      !Number.isFinite(end)
    )
      continue;
    pauses.push({
      start,
      end,
      duration: typeof duration === "number" && Number.isFinite(duration) ? duration : end - start,
    });
  }
  return pauses;
}

/** The recording's own levels, from which the threshold is chosen. */
export interface RecordingLevels {
  noiseFloorDb: number;
  speechDb: number;
  suggestedSilenceDb: number;
}

/** The levels of the service's answer, or null when it holds no finite numbers for them. */
export function levelsOfAnswer(answer: unknown): RecordingLevels | null {
  if (typeof answer !== "object" || answer === null) return null;
  const { noise_floor_db, speech_db, suggested_silence_db } = answer as Record<string, unknown>;
  const values = [noise_floor_db, speech_db, suggested_silence_db];
  if (!values.every((value) => typeof value === "number" && Number.isFinite(value))) return null;
  return {
    noiseFloorDb: noise_floor_db as number,
    speechDb: speech_db as number,
    suggestedSilenceDb: suggested_silence_db as number,
  };
}

const decibels = (value: number) => `${value < 0 ? "\u2212" : ""}${Math.abs(Math.round(value))} dB`;

export function levelsText(levels: RecordingLevels): string {
  return (
    `This recording: pauses at ${decibels(levels.noiseFloorDb)}, speech at ${decibels(levels.speechDb)}; ` +
    `suggested threshold ${decibels(levels.suggestedSilenceDb)}`
  );
}

// Pure rules of the settings panel: reading its number fields, writing model sizes and what
// deleting a model means.

import type { ModelInfo } from "../../core/hostBridge";

/** A field's number: 0 when the text is blank or not a number. */
export function numberFromField(text: string): number {
  if (text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

const UNITS: ReadonlyArray<[string, number]> = [
  ["GB", 1024 ** 3],
  ["MB", 1024 ** 2],
  ["KB", 1024],
];

/** "1023 B", "1.5 KB", "140.2 MB", "2.9 GB": binary units, one decimal above bytes. */
export function formatModelSize(bytes: number): string {
  for (const [unit, size] of UNITS) {
    if (bytes >= size) return `${(bytes / size).toFixed(1)} ${unit}`;
  }
  return `${bytes} B`;
}

/** What the confirmation says happens after a deletion: hub downloads come back when needed. */
export function deletionNote(model: Pick<ModelInfo, "kind" | "path">): string {
  if (model.kind === "whisper") return " It is downloaded again the next time a transcription needs it.";
  const fromHub = /(^|\/)models--[^/]+$/.test(model.path.replace(/\/+$/, ""));
  return fromHub
    ? " It is downloaded again the next time the built-in provider suggests clips."
    : " The file cannot be restored.";
}

export function modelKindText(kind: string): string {
  return kind === "whisper" ? "Whisper" : "LLM";
}

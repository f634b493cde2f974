// The built-in provider's language model as the processing service reports it: which model,
// its size on disk, and a download in progress. Read for Settings › AI and, while a clip
// search waits on a first download, for the progress the AI panel shows.

import { formatModelSize } from "../panels/settings/settingsRules";
import type { ServiceAccess } from "./aiService";

export interface BuiltinModelStatus {
  name: string;
  ready: boolean;
  sizeBytes: number;
  downloading: boolean;
  doneBytes: number;
  totalBytes: number;
}

const count = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;

export function parseBuiltinModel(answer: unknown): BuiltinModelStatus | null {
  if (typeof answer !== "object" || answer === null) return null;
  const fields = answer as Record<string, unknown>;
  if (typeof fields.name !== "string" || fields.name === "") return null;
  return {
    name: fields.name,
    ready: fields.ready === true,
    sizeBytes: count(fields.sizeBytes),
    downloading: fields.downloading === true,
    doneBytes: count(fields.doneBytes),
    totalBytes: count(fields.totalBytes),
  };
}

/** The model's state, or null when the service does not say (an older service, or none). */
export async function fetchBuiltinModel(access: ServiceAccess): Promise<BuiltinModelStatus | null> {
  try {
    const response = await access.fetch(`${access.backendUrl}/ai/builtin-model`);
    return response.ok ? parseBuiltinModel(await response.json()) : null;
  } catch {
    return null;
  }
}

/** "Downloading SmolLM2-1.7B-Instruct… 45% of 3.4 GB", or without the share while the total is unknown. */
export function downloadText(status: BuiltinModelStatus): string {
  if (status.totalBytes === 0) return `Downloading ${status.name}…`;
  const share = Math.min(100, Math.floor((status.doneBytes / status.totalBytes) * 100));
  return `Downloading ${status.name}… ${share}% of ${formatModelSize(status.totalBytes)}`;
}

/** What Settings says of the model: in use and its size, being fetched, or fetched on first use. */
export function builtinModelText(status: BuiltinModelStatus | null): string {
  if (status === null) return "The processing service is not running, so the model in use cannot be shown.";
  if (status.downloading) return downloadText(status);
  if (status.ready) return `Model in use: ${status.name} · ${formatModelSize(status.sizeBytes)} on disk`;
  return `Model: ${status.name}, downloaded the first time clips are suggested. Without it, clips are ranked by their content alone.`;
}

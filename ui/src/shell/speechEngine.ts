// Which speech recogniser the processing service and transcribe.py use, as the service
// reports it, and the lines the editor shows about it.

import { useEffect, useState } from "react";

export interface SpeechEngineInfo {
  engine: string;
  /** Language codes it can transcribe; null when any language works. */
  languages: string[] | null;
  /** Whether the chosen speech-model name changes anything. */
  usesModelNames: boolean;
  /** How to turn on faster-whisper; empty when it is in use. */
  enableHint: string;
}

/** Asks the service; rejects with what failed when it cannot answer or answers nonsense. */
export async function fetchSpeechEngine(
  backendUrl: string,
  fetchImpl: typeof fetch,
): Promise<SpeechEngineInfo> {
  const response = await fetchImpl(`${backendUrl}/speech/engine`);
  if (!response.ok) throw new Error(`the processing service answered ${response.status}`);
  const body: unknown = await response.json();
  const fields = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
  const { engine, languages, uses_model_names: usesModelNames, enable_hint: enableHint } = fields;
  const languageList =
    languages === null || (Array.isArray(languages) && languages.every((code) => typeof code === "string"))
      ? (languages as string[] | null)
      : undefined;
  if (typeof engine !== "string" || languageList === undefined || typeof usesModelNames !== "boolean") {
    throw new Error("the processing service's answer names no speech engine");
  }
  return {
    engine,
    languages: languageList,
    usesModelNames,
    enableHint: typeof enableHint === "string" ? enableHint : "",
  };
}

const LANGUAGE_NAMES: Readonly<Record<string, string>> = { en: "English" };

/**
 * "Speech engine: faster-whisper (Whisper models, any language)", or for the built-in
 * recogniser what it is, that it runs because faster-whisper cannot, and what that costs.
 */
export function speechEngineLine(info: SpeechEngineInfo): string {
  const modelNote = info.usesModelNames ? "" : "; the chosen model is not used";
  if (info.languages === null)
    return `Speech engine: ${info.engine} (Whisper models, any language)${modelNote}`;
  const names = info.languages.map((code) => LANGUAGE_NAMES[code] ?? code).join(", ");
  return (
    `Speech engine: ${info.engine}, the built-in recogniser (${names} only),` +
    ` in use because faster-whisper is not available here${modelNote}`
  );
}

export const SPEECH_ENGINE_UNKNOWN = "Speech engine: unknown (the processing service did not answer)";

export type SpeechEngineState =
  { status: "loading" } | { status: "ready"; info: SpeechEngineInfo } | { status: "unknown" };

/** The engine as the service at backendUrl reports it, asked again when the URL changes. */
export function useSpeechEngine(backendUrl: string, fetchImpl: typeof fetch): SpeechEngineState {
  // The answer remembers the address it came from, so a new address reads as loading.
  const [answer, setAnswer] = useState<{ url: string; state: SpeechEngineState } | null>(null);
  useEffect(() => {
    let current = true;
    fetchSpeechEngine(backendUrl, fetchImpl).then(
      (info) => current && setAnswer({ url: backendUrl, state: { status: "ready", info } }),
      (error: unknown) => {
        console.warn("Could not learn the speech engine:", error);
        if (current) setAnswer({ url: backendUrl, state: { status: "unknown" } });
      },
    );
    return () => {
      current = false;
    };
  }, [backendUrl, fetchImpl]);
  return answer?.url === backendUrl ? answer.state : { status: "loading" };
}

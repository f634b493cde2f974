// The speech models offered for reprocessing, grouped as the list shows them.

export interface SpeechModelChoice {
  value: string;
  label: string;
}

export interface SpeechModelGroup {
  label: string;
  models: readonly SpeechModelChoice[];
}

// The Whisper models the engine downloads and runs; the built-in recogniser needs none.
export const SPEECH_MODEL_GROUPS: readonly SpeechModelGroup[] = [
  {
    label: "Whisper models (any language)",
    models: [
      { value: "tiny", label: "tiny — ~75 MB · fastest, low accuracy" },
      { value: "base", label: "base — ~140 MB · fast, decent accuracy" },
      { value: "small", label: "small — ~460 MB · good balance" },
      { value: "medium", label: "medium — ~1.5 GB · better accuracy" },
      { value: "large-v3", label: "large-v3 — ~2.9 GB · best accuracy, slowest" },
    ],
  },
];

// The speech models offered for reprocessing, grouped as the list shows them.

export interface SpeechModelChoice {
  value: string;
  label: string;
}

export interface SpeechModelGroup {
  label: string;
  models: readonly SpeechModelChoice[];
}

export const SPEECH_MODEL_GROUPS: readonly SpeechModelGroup[] = [
  {
    label: "Multilingual (any language)",
    models: [
      { value: "tiny", label: "tiny — ~75 MB · fastest, low accuracy" },
      { value: "base", label: "base — ~140 MB · fast, decent accuracy" },
      { value: "small", label: "small — ~460 MB · good balance" },
      { value: "medium", label: "medium — ~1.5 GB · better accuracy" },
      { value: "large-v2", label: "large-v2 — ~2.9 GB · high accuracy" },
      { value: "large-v3", label: "large-v3 — ~2.9 GB · best overall ★" },
      { value: "large-v3-turbo", label: "large-v3-turbo — ~1.6 GB · fast + accurate ★" },
      { value: "distil-large-v3", label: "distil-large-v3 — ~1.5 GB · fast, near large-v3 quality" },
    ],
  },
  {
    label: "English-only (faster & more accurate for English)",
    models: [
      { value: "tiny.en", label: "tiny.en — ~75 MB · fastest English" },
      { value: "base.en", label: "base.en — ~140 MB · fast English" },
      { value: "small.en", label: "small.en — ~460 MB · good English" },
      { value: "medium.en", label: "medium.en — ~1.5 GB · great English" },
      { value: "distil-small.en", label: "distil-small.en — ~190 MB · fast English ★" },
      { value: "distil-medium.en", label: "distil-medium.en — ~750 MB · best fast English ★" },
    ],
  },
];

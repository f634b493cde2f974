// The background-music record as the music panel loads it, and its sliders.

import type { BackgroundMusic } from "../../core/documentTypes";

/** The record a newly chosen music file starts with. */
export function newBackgroundMusic(path: string): BackgroundMusic {
  return {
    path,
    volumeDb: -10,
    duckingEnabled: true,
    duckingDb: 6,
    duckingAttackMs: 10,
    duckingReleaseMs: 200,
  };
}

type NumberField = "volumeDb" | "duckingDb" | "duckingAttackMs" | "duckingReleaseMs";

export interface MusicSlider {
  field: NumberField;
  label: string;
  title: string;
  min: number;
  max: number;
  step: number;
  unit: " dB" | "ms";
}

export const VOLUME_SLIDER: MusicSlider = {
  field: "volumeDb",
  label: "Volume:",
  title: "Background music volume relative to main audio — positive boosts, negative reduces",
  min: -30,
  max: 12,
  step: 1,
  unit: " dB",
};

/** Shown only while ducking is on. */
export const DUCKING_SLIDERS: readonly MusicSlider[] = [
  {
    field: "duckingDb",
    label: "Duck amount:",
    title: "How much to reduce music volume during speech (1-20 dB)",
    min: 1,
    max: 20,
    step: 1,
    unit: " dB",
  },
  {
    field: "duckingAttackMs",
    label: "Attack:",
    title: "How quickly the ducking effect engages when speech starts",
    min: 1,
    max: 100,
    step: 1,
    unit: "ms",
  },
  {
    field: "duckingReleaseMs",
    label: "Release:",
    title: "How quickly the ducking effect fades when speech ends",
    min: 10,
    max: 1000,
    step: 10,
    unit: "ms",
  },
];

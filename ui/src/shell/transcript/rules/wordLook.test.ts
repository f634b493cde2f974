import { describe, expect, it } from "vitest";
import { createMemorySettings } from "../../../core/store/settingsStore";
import { wordLookClasses, type WordState } from "./wordLook";
import {
  CONFIDENCE_THRESHOLD_KEY,
  isLowConfidence,
  readConfidenceThreshold,
  wordTooltip,
} from "./wordTooltip";

const NO_ZONES = { cut: false, mute: false, gain: false, speed: false };
const plain: WordState = {
  zones: NO_ZONES,
  dragKind: null,
  match: false,
  currentMatch: false,
  selected: false,
  playing: false,
  hovered: false,
  lowConfidence: false,
};

describe("word look precedence", () => {
  it.each<[string, Partial<WordState>, string]>([
    ["plain", {}, "word"],
    [
      "cut over speed, mute and gain",
      { zones: { cut: true, mute: true, gain: true, speed: true } },
      "word word--zone-cut",
    ],
    ["speed over mute", { zones: { ...NO_ZONES, speed: true, mute: true } }, "word word--zone-speed"],
    ["mute over gain", { zones: { ...NO_ZONES, mute: true, gain: true } }, "word word--zone-mute"],
    [
      "a zone tint over selection and playing",
      { zones: { ...NO_ZONES, gain: true }, selected: true, playing: true },
      "word word--zone-gain",
    ],
    [
      "the drag preview over a zone tint",
      { zones: { ...NO_ZONES, cut: true }, dragKind: "mute" },
      "word word--drag-mute",
    ],
    [
      "selected over everything else, keeping the match outline",
      { selected: true, hovered: true, match: true, playing: true },
      "word word--selected word--outline-match",
    ],
    [
      "selected keeps the current-match outline",
      { selected: true, match: true, currentMatch: true },
      "word word--selected word--outline-current-match",
    ],
    [
      "the pointer look over the current match",
      { hovered: true, match: true, currentMatch: true },
      "word word--hovered",
    ],
    [
      "the current match over playing",
      { currentMatch: true, match: true, playing: true },
      "word word--current-match",
    ],
    ["playing over a plain match", { playing: true, match: true }, "word word--playing"],
    ["a plain match", { match: true }, "word word--match"],
    [
      "low confidence adds its underline",
      { lowConfidence: true, playing: true },
      "word word--playing word--low-confidence",
    ],
  ])("%s", (_case, state, classes) => {
    expect(wordLookClasses({ ...plain, ...state })).toBe(classes);
  });
});

describe("confidence threshold", () => {
  it.each([
    [undefined, 0],
    ["", 0],
    ["0.75", 0.75],
    ["abc", 0.6],
  ])("stored %s reads as %s", (stored, threshold) => {
    const settings = createMemorySettings(stored === undefined ? {} : { [CONFIDENCE_THRESHOLD_KEY]: stored });
    expect(readConfidenceThreshold(settings)).toBe(threshold);
  });

  it.each([
    [0.55, 0.6, false, true],
    [0.55, 0, false, false],
    [0.6, 0.6, false, false],
    [0, 0.6, false, false],
    [undefined, 0.6, false, false],
    [0.55, 0.6, true, false],
  ])("confidence %s under threshold %s (in a zone: %s) is low: %s", (confidence, threshold, zoned, low) => {
    expect(isLowConfidence({ word: "x", start: 0, end: 1, confidence }, threshold, zoned)).toBe(low);
  });
});

describe("word tooltip", () => {
  it.each([
    [
      { start: 1.234, confidence: 0.876 },
      false,
      "1.23s — confidence: 88% — Ctrl+click to seek, double-click to edit",
    ],
    [
      { start: 2, confidence: 0.55 },
      true,
      "2.00s — confidence: 55% ⚠️ Low confidence — Ctrl+click to seek, double-click to edit",
    ],
    [
      { start: 0, confidence: 0 },
      false,
      "0.00s — confidence: N/A — Ctrl+click to seek, double-click to edit",
    ],
    [{ start: 0.5 }, false, "0.50s — confidence: N/A — Ctrl+click to seek, double-click to edit"],
  ])("for %o reads as expected", (fields, low, text) => {
    expect(wordTooltip({ word: "x", end: 9, ...fields }, low)).toBe(text);
  });
});

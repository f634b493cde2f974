// Colours and fonts of the timeline canvas.

import type { ZoneKind } from "../../core/documentTypes";

export interface ZoneLook {
  fill: string;
  selectedFill: string;
  /** Outline of an unselected zone, if the kind has one. */
  outline: { color: string; width: number } | null;
  selectedOutline: { color: string; width: number };
  /** The kind's solid colour: handles, and the creation preview's outline. */
  solid: string;
  previewFill: string;
}

export const ZONE_LOOKS: Readonly<Record<ZoneKind, ZoneLook>> = {
  cut: {
    fill: "rgba(239, 68, 68, 0.46)",
    selectedFill: "rgba(239, 68, 68, 0.62)",
    outline: { color: "rgba(239, 68, 68, 0.9)", width: 1.8 },
    selectedOutline: { color: "#ef4444", width: 2.8 },
    solid: "#ef4444",
    previewFill: "rgba(239, 68, 68, 0.5)",
  },
  mute: {
    fill: "rgba(59, 130, 246, 0.3)",
    selectedFill: "rgba(59, 130, 246, 0.5)",
    outline: null,
    selectedOutline: { color: "#3b82f6", width: 2 },
    solid: "#3b82f6",
    previewFill: "rgba(59, 130, 246, 0.5)",
  },
  gain: {
    fill: "rgba(245, 158, 11, 0.35)",
    selectedFill: "rgba(245, 158, 11, 0.55)",
    outline: null,
    selectedOutline: { color: "#f59e0b", width: 2 },
    solid: "#f59e0b",
    previewFill: "rgba(245, 158, 11, 0.5)",
  },
  speed: {
    fill: "rgba(16, 185, 129, 0.35)",
    selectedFill: "rgba(16, 185, 129, 0.55)",
    outline: null,
    selectedOutline: { color: "#10b981", width: 2 },
    solid: "#10b981",
    previewFill: "rgba(16, 185, 129, 0.5)",
  },
};

export const RULER_FILL = "#13141f";
export const RULER_LINE = "#2a2d3e";
export const MINOR_TICK = "#3a3d52";
export const MAJOR_TICK = "#4a4f6a";
export const TICK_LABEL = "#6b7280";
export const TICK_FONT = '9px "JetBrains Mono", "Courier New", monospace';
export const SPEED_LABEL = "#d1fae5";
export const SPEED_FONT = "10px sans-serif";
export const MARK_COLOR = "#facc15";
export const MARK_RANGE_FILL = "rgba(250, 204, 21, 0.14)";
export const MARK_FONT = "9px sans-serif";
export const MARKER_OUTLINE = "#0f1117";
export const MARKER_NUMBER = "#ffffff";
export const MARKER_NUMBER_FONT = "bold 9px sans-serif";
export const MARKER_LABEL_FONT = "9px sans-serif";
export const WAVEFORM_COLOR = "#4a4d5e";
export const PLAYHEAD_COLOR = "#6366f1";

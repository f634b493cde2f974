// The colours a new marker can take, in the order the swatches are shown.

export const MARKER_PALETTE: ReadonlyArray<{ color: string; name: string }> = [
  { color: "#6366f1", name: "Indigo" },
  { color: "#ef4444", name: "Red" },
  { color: "#22c55e", name: "Green" },
  { color: "#f59e0b", name: "Amber" },
  { color: "#3b82f6", name: "Blue" },
  { color: "#ec4899", name: "Pink" },
  { color: "#8b5cf6", name: "Purple" },
  { color: "#14b8a6", name: "Teal" },
];

export const DEFAULT_MARKER_SWATCH = MARKER_PALETTE[0].color;

// Labels of the selection bar's Gain and Speed buttons, which show the values new zones get.

export function gainButtonLabel(gainDb: number): string {
  return `Gain (${gainDb > 0 ? "+" : ""}${gainDb.toFixed(1)} dB)`;
}

export function speedButtonLabel(speed: number): string {
  return `Speed ${speed.toFixed(2)}x`;
}

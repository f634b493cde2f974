// The canvas's vertical layout in logical pixels: the ruler on top, the zone band below.

/** The ruler covers y 0 … RULER_HEIGHT; its bottom line is drawn at y = RULER_HEIGHT. */
export const RULER_HEIGHT = 20;
/** The zone band runs from here to the canvas's bottom. */
export const BAND_TOP = 21;

export function bandHeight(canvasHeight: number): number {
  return Math.max(0, canvasHeight - BAND_TOP);
}

export function bandCentre(canvasHeight: number): number {
  return BAND_TOP + bandHeight(canvasHeight) / 2;
}

// Which zone, and which part of it, lies under the pointer on the timeline canvas.

import type { ZoneKind } from "../../core/documentTypes";
import { BAND_TOP, bandCentre } from "./layout";
import { isSelected, ZONE_KINDS, type SelectedZone, type ZoneLists, type ZoneVisibility } from "./zones";

export interface ZoneHit {
  type: ZoneKind;
  id: string;
  /** The pointer is on that edge, or inside the zone's body ("move"). */
  edge: "start" | "end" | "move";
}

/** Hover is the stricter of the two: a cursor should not announce a grab the press may miss. */
export const HOVER_TOLERANCE = 8;
export const PRESS_TOLERANCE = 10;

export interface HitTestInput {
  /** Logical pixels from the canvas's top-left corner. */
  x: number;
  y: number;
  /** The canvas's logical height; the zone band runs from BAND_TOP to it. */
  height: number;
  /** The hover test looks only at the selected zone's edges. */
  hover: boolean;
  zones: ZoneLists;
  visible: ZoneVisibility;
  selected: SelectedZone | null;
  /** x of a source time as drawn. */
  xOf: (t: number) => number;
}

/**
 * Kinds in the order cut, mute, gain, speed (hidden kinds skipped), zones in list order;
 * the first zone that any rule catches wins. The selected zone's edges are caught at
 * any height; another zone's only near its handle on the band's centre line, so a press
 * near the top of a narrow unselected zone selects it instead of grabbing an edge.
 */
export function hitTestZones(input: HitTestInput): ZoneHit | null {
  const { x, y, height, hover, zones, visible, selected, xOf } = input;
  if (y < BAND_TOP || y > height) return null;
  const tolerance = hover ? HOVER_TOLERANCE : PRESS_TOLERANCE;
  const nearCentre = Math.abs(y - bandCentre(height)) <= tolerance;

  for (const type of ZONE_KINDS) {
    if (!visible[type]) continue;
    for (const zone of zones[type]) {
      const chosen = isSelected(selected, type, zone.id);
      if (hover && !chosen) continue;
      const xs = xOf(zone.start);
      const xe = xOf(zone.end);
      if (chosen || nearCentre) {
        if (Math.abs(x - xs) <= tolerance) return { type, id: zone.id, edge: "start" };
        if (Math.abs(x - xe) <= tolerance) return { type, id: zone.id, edge: "end" };
      }
      if (!hover && xs <= x && x <= xe) return { type, id: zone.id, edge: "move" };
    }
  }
  return null;
}

import type { Chapter, TimelineMarker } from "../documentTypes";

/** One chapter per marker, in the markers' (time) order. */
export function getChapters(markers: readonly TimelineMarker[]): Chapter[] {
  return markers.map((marker) => ({ markerId: marker.id, label: marker.label, startTime: marker.time }));
}

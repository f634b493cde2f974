// The store's operations on what the export adds around the edit: chapter markers, the
// overall gain, the zoom, appended clips and background music.

import type { AdditionalClip, BackgroundMusic, Chapter, TimelineMarker, ZoomConfig } from "../documentTypes";
import { clamp, getChapters, MAX_GLOBAL_GAIN_DB, MIN_GLOBAL_GAIN_DB } from "../editDecisions";
import { DEFAULT_MARKER_COLOR, DEFAULT_MARKER_LABEL } from "../document/projectFile";
import { fileNameOf } from "../projectPaths";
import { isFiniteNumber, updateById, withoutId, type OperationContext } from "./operationContext";

export interface OutputOperations {
  setGlobalGainDb(db: number): void;

  addTimelineMarker(time: number, label?: string, color?: string): void;
  updateTimelineMarker(id: string, changes: Partial<TimelineMarker>): void;
  removeTimelineMarker(id: string): void;
  getChapters(): Chapter[];

  setZoomConfig(changes: Partial<ZoomConfig>): void;
  addAdditionalClip(path: string, label?: string): void;
  removeAdditionalClip(id: string): void;
  reorderAdditionalClip(id: string, delta: number): void;
  /** Moves the clip to position `to` (from 0), shifting the clips between; one undo step. */
  moveAdditionalClip(id: string, to: number): void;
  setBackgroundMusic(music: BackgroundMusic | null): void;
  updateBackgroundMusic(changes: Partial<BackgroundMusic>): void;
}

const byTime = (a: TimelineMarker, b: TimelineMarker) => a.time - b.time;

/** A clip id no clip in the list has: the time and four random characters. */
export function newClipId(now: () => Date, existing: readonly AdditionalClip[] = []): string {
  for (;;) {
    const random = Math.random().toString(36).slice(2, 6);
    const id = `clip_${now().getTime()}_${random}`;
    if (!existing.some((clip) => clip.id === id)) return id;
  }
}

export function outputOperations({ get, set, ids, now }: OperationContext): OutputOperations {
  /** Sets the clips with the one of that id moved to position `to`; nothing when that is no move. */
  const movedClips = (id: string, to: number, move: (clips: AdditionalClip[], from: number) => void) => {
    const clips = get().additionalClips;
    const from = clips.findIndex((clip) => clip.id === id);
    if (from < 0 || !Number.isInteger(to) || to < 0 || to >= clips.length || to === from) return;
    const reordered = clips.slice();
    move(reordered, from);
    set({ additionalClips: reordered });
  };

  return {
    setGlobalGainDb: (db) =>
      set({ globalGainDb: isFiniteNumber(db) ? clamp(db, MIN_GLOBAL_GAIN_DB, MAX_GLOBAL_GAIN_DB) : 0 }),

    addTimelineMarker: (time, label, color) => {
      const state = get();
      if (!isFiniteNumber(time) || time < 0 || time > state.duration) return;
      const marker: TimelineMarker = {
        id: ids.nextItemId("marker_"),
        time,
        label: label || DEFAULT_MARKER_LABEL,
        color: color || DEFAULT_MARKER_COLOR,
      };
      set({ timelineMarkers: [...state.timelineMarkers, marker].sort(byTime) });
    },
    updateTimelineMarker: (id, changes) => {
      const markers = get().timelineMarkers;
      // The id is what names the marker; changing it could make two markers share one.
      const { id: _ignored, ...fields } = changes ?? {};
      const updated = updateById(markers, id, (marker) => ({ ...marker, ...fields }));
      if (updated !== markers) set({ timelineMarkers: updated.sort(byTime) });
    },
    removeTimelineMarker: (id) => {
      const markers = get().timelineMarkers;
      const remaining = withoutId(markers, id);
      if (remaining !== markers) set({ timelineMarkers: remaining });
    },
    getChapters: () => getChapters(get().timelineMarkers),

    setZoomConfig: (changes) => set({ zoomConfig: { ...get().zoomConfig, ...changes } }),
    addAdditionalClip: (path, label) => {
      if (typeof path !== "string" || path === "") return;
      const clips = get().additionalClips;
      const clip: AdditionalClip = {
        id: newClipId(now, clips),
        path,
        label: label || fileNameOf(path) || "Clip",
      };
      set({ additionalClips: [...clips, clip] });
    },
    removeAdditionalClip: (id) => {
      const clips = get().additionalClips;
      const remaining = withoutId(clips, id);
      if (remaining !== clips) set({ additionalClips: remaining });
    },
    reorderAdditionalClip: (id, delta) => {
      const clips = get().additionalClips;
      const from = clips.findIndex((clip) => clip.id === id);
      movedClips(id, from + delta, (reordered, at) => {
        [reordered[at], reordered[at + delta]] = [clips[at + delta], clips[at]];
      });
    },
    moveAdditionalClip: (id, to) =>
      movedClips(id, to, (reordered, from) => reordered.splice(to, 0, ...reordered.splice(from, 1))),
    setBackgroundMusic: (music) =>
      set({ backgroundMusic: music && typeof music.path === "string" && music.path !== "" ? music : null }),
    updateBackgroundMusic: (changes) => {
      const music = get().backgroundMusic;
      if (music) set({ backgroundMusic: { ...music, ...changes } });
    },
  };
}

// One timeline's own view state: zoom and scroll, the adjusted view, which zone kinds
// are shown, the selected zone and the creation preview. None of it is part of the
// document or stored anywhere; it starts anew with each timeline.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { ZoneKind } from "../core/documentTypes";
import type { CreationPreview } from "./draw/drawTimeline";
import { ALL_ZONES_VISIBLE, type SelectedZone, type ZoneVisibility } from "./model/zones";

export interface TimelineViewState {
  zoom: number;
  /** Display seconds at the left edge. */
  viewStart: number;
  /** Cuts squeezed to slivers, previewing the output. */
  adjusted: boolean;
  visible: ZoneVisibility;
  selected: SelectedZone | null;
  preview: CreationPreview | null;

  setView(zoom: number, viewStart: number): void;
  setAdjusted(adjusted: boolean): void;
  /** Shows or hides a kind; hiding the selected zone's kind clears the selection. */
  toggleVisible(kind: ZoneKind): void;
  select(zone: SelectedZone | null): void;
  setPreview(preview: CreationPreview | null): void;
}

export type TimelineViewStore = StoreApi<TimelineViewState>;

export function createTimelineViewStore(): TimelineViewStore {
  return createStore<TimelineViewState>()((set, get) => ({
    zoom: 1,
    viewStart: 0,
    adjusted: false,
    visible: ALL_ZONES_VISIBLE,
    selected: null,
    preview: null,

    setView: (zoom, viewStart) => {
      if (zoom !== get().zoom || viewStart !== get().viewStart) set({ zoom, viewStart });
    },
    setAdjusted: (adjusted) => set({ adjusted }),
    toggleVisible: (kind) => {
      const { visible, selected } = get();
      const shown = !visible[kind];
      set({
        visible: { ...visible, [kind]: shown },
        ...(!shown && selected?.type === kind && { selected: null }),
      });
    },
    select: (zone) => {
      const current = get().selected;
      if (current?.type === zone?.type && current?.id === zone?.id) return;
      set({ selected: zone });
    },
    setPreview: (preview) => set({ preview }),
  }));
}

// The markers panel's own state while it is open: the new marker's label and colour, the
// marker whose label is being edited, whether the chapter list is expanded, and the
// marker waiting for its deletion to be confirmed.

import { createPanelStore, type PanelStore } from "../shared/panelStore";
import { DEFAULT_MARKER_SWATCH } from "./markerPalette";

export interface MarkersPanelFields {
  label: string;
  color: string;
  editingId: string | null;
  expanded: boolean;
  pendingDeleteId: string | null;
}

export type MarkersPanelStore = PanelStore<MarkersPanelFields>;

export const createMarkersPanelStore = (): MarkersPanelStore =>
  createPanelStore<MarkersPanelFields>({
    label: "",
    color: DEFAULT_MARKER_SWATCH,
    editingId: null,
    expanded: false,
    pendingDeleteId: null,
  });

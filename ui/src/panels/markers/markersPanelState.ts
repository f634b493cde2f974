// The markers panel's own state while it is open: the new marker's label and colour, the
// marker whose label is being edited, whether the chapter list is expanded, the marker
// waiting for its deletion to be confirmed, and the note after a copy of the chapters.

import { createPanelStore, type PanelStore } from "../shared/panelStore";
import { DEFAULT_MARKER_SWATCH } from "./markerPalette";

export interface MarkersPanelFields {
  label: string;
  color: string;
  editingId: string | null;
  expanded: boolean;
  pendingDeleteId: string | null;
  /** "Copied 3 chapters", shown for a moment after the chapters reached the clipboard. */
  copiedNote: string | null;
}

export type MarkersPanelStore = PanelStore<MarkersPanelFields>;

export const createMarkersPanelStore = (): MarkersPanelStore =>
  createPanelStore<MarkersPanelFields>({
    label: "",
    color: DEFAULT_MARKER_SWATCH,
    editingId: null,
    expanded: false,
    pendingDeleteId: null,
    copiedNote: null,
  });

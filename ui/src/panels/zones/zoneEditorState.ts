// The zone editor's own state while it is open: the filter, the selected zone and the
// zone waiting for its deletion to be confirmed.

import { createPanelStore, type PanelStore } from "../shared/panelStore";
import type { ZoneFilter, ZoneRef } from "./rules/zoneRules";

export interface ZoneEditorFields {
  filter: ZoneFilter;
  /** Counts only while its zone is still in its list (see `liveSelection`). */
  selected: ZoneRef | null;
  pendingDelete: ZoneRef | null;
}

export type ZoneEditorStore = PanelStore<ZoneEditorFields>;

export const createZoneEditorStore = (): ZoneEditorStore =>
  createPanelStore<ZoneEditorFields>({ filter: "all", selected: null, pendingDelete: null });

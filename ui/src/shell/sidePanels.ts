// The side panels the window offers, by name. A panel module adds its component here;
// names left out show a placeholder.

import { AiPanel } from "../ai/AiPanel";
import { MarkersPanel } from "../panels/markers/MarkersPanel";
import { SilenceTrimmerPanel } from "../panels/silence/SilenceTrimmerPanel";
import { ZoneEditorPanel } from "../panels/zones/ZoneEditorPanel";
import type { PanelComponents } from "./panelRegistry";

export const SIDE_PANELS: PanelComponents = {
  zones: ZoneEditorPanel,
  silence: SilenceTrimmerPanel,
  markers: MarkersPanel,
  ai: AiPanel,
};

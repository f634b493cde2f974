// The side panels the window offers, by name. A panel module adds its component here;
// names left out show a placeholder.

import { AiPanel } from "../ai/AiPanel";
import type { PanelComponents } from "./panelRegistry";

export const SIDE_PANELS: PanelComponents = {
  ai: AiPanel,
};

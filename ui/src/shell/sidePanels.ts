// The side panels the window offers, by name. A panel module adds its component here;
// names left out show a placeholder.

import { AiPanel } from "../ai/AiPanel";
import { ExportPanel } from "../export/ExportPanel";
import { HelpPanel } from "../panels/help/HelpPanel";
import { MarkersPanel } from "../panels/markers/MarkersPanel";
import { AppendClipsPanel } from "../panels/music/AppendClipsPanel";
import { MusicPanel } from "../panels/music/MusicPanel";
import { SettingsPanel } from "../panels/settings/SettingsPanel";
import { SilenceTrimmerPanel } from "../panels/silence/SilenceTrimmerPanel";
import { ZoneEditorPanel } from "../panels/zones/ZoneEditorPanel";
import type { PanelComponents } from "./panelRegistry";

export const SIDE_PANELS: PanelComponents = {
  zones: ZoneEditorPanel,
  silence: SilenceTrimmerPanel,
  markers: MarkersPanel,
  music: MusicPanel,
  append: AppendClipsPanel,
  ai: AiPanel,
  export: ExportPanel,
  settings: SettingsPanel,
  help: HelpPanel,
};

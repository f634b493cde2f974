// Registers the editing panels (zones, silence trimming, markers) with the shell's side panel.

import { registerPanel } from "../shell/panelRegistry";
import { MarkersPanel } from "./markers/MarkersPanel";
import { SilenceTrimmerPanel } from "./silence/SilenceTrimmerPanel";
import { ZoneEditorPanel } from "./zones/ZoneEditorPanel";

registerPanel("zones", ZoneEditorPanel);
registerPanel("silence", SilenceTrimmerPanel);
registerPanel("markers", MarkersPanel);

// Registers the settings panel with the shell.

import { registerPanel } from "../../shell/panelRegistry";
import { SettingsPanel } from "./SettingsPanel";

registerPanel("settings", SettingsPanel);

export { SettingsPanel };

// The AI tools: the panel registers itself with the shell; the provider settings sections
// are for the settings panel to mount (see CONTEXT.md).

import { registerPanel } from "../shell/panelRegistry";
import { AiPanel } from "./AiPanel";

registerPanel("ai", AiPanel);

export { AiPanel } from "./AiPanel";
export { createAiSettingsStore, type AiSettingsStore, type AiSettingsState } from "./aiSettingsStore";
export {
  DefaultProviderSection,
  ProviderSettingsSection,
  type DefaultProviderSectionProps,
  type ProviderSettingsSectionProps,
} from "./ProviderSettings";

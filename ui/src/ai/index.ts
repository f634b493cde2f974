// The AI tools: the panel (listed in the shell's side panels) and the provider settings
// sections for the settings panel to mount (see CONTEXT.md).

export { AiPanel } from "./AiPanel";
export { createAiSettingsStore, type AiSettingsStore, type AiSettingsState } from "./aiSettingsStore";
export {
  DefaultProviderSection,
  ProviderSettingsSection,
  type DefaultProviderSectionProps,
  type ProviderSettingsSectionProps,
} from "./ProviderSettings";

// The "Settings" side panel: per-user preferences in one scrolling column. Every control
// writes through at once; there is nothing to apply or cancel.

import { Settings } from "lucide-react";
import { DefaultProviderMount, ProviderSettingsMount } from "./AiSettingsMount";
import { ModelManager } from "./ModelManager";
import { ConfidenceThresholdSettings, PlaybackSettings } from "./PreferenceSettings";
import { ShortcutSettings } from "./ShortcutSettings";
import "../panelLayout.css";
import "./settings.css";

export function SettingsPanel() {
  return (
    <section className="panel settings-panel">
      <h2 className="panel__title">
        <Settings size={16} aria-hidden="true" />
        Settings
      </h2>
      <PlaybackSettings />
      <ConfidenceThresholdSettings />
      <ShortcutSettings />
      <DefaultProviderMount />
      <ModelManager />
      <ProviderSettingsMount />
    </section>
  );
}

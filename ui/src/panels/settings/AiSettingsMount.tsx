// The language-model provider settings: the sections and the store behind them belong to
// the AI tools (src/ai); the settings panel mounts them in its column.

import { DefaultProviderSection, ProviderSettingsSection } from "../../ai";
import { useEditor, useServices } from "../../shell/ShellContext";

export function DefaultProviderMount() {
  const { aiSettings } = useServices();
  return (
    <div className="panel-box">
      <DefaultProviderSection store={aiSettings} />
    </div>
  );
}

export function ProviderSettingsMount() {
  const { aiSettings, fetch } = useServices();
  const backendUrl = useEditor((state) => state.backendUrl);
  return (
    <div className="panel-box">
      <ProviderSettingsSection store={aiSettings} backendUrl={backendUrl} fetch={fetch} />
    </div>
  );
}

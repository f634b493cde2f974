// The side panel area: the panel registered under the active name, or a placeholder.

import { createElement } from "react";
import { useServices } from "./ShellContext";
import type { PanelName } from "./shellStore";

const PANEL_TITLES: Record<PanelName, string> = {
  zones: "Zone Editor",
  silence: "Trim Silence",
  markers: "Chapter Marks",
  music: "Background Music",
  append: "Add Clips",
  ai: "AI Tools",
  export: "Export",
  settings: "Settings",
  help: "Help",
};

export function SidePanel({ name, width }: { name: PanelName; width: number }) {
  const Panel = useServices().panels.panelFor(name);
  // Keyed by name: another panel gets a new scroll box, so it opens at its top rather than
  // where the previous panel was scrolled to.
  return (
    <aside
      key={name}
      className="side-panel"
      style={{ width }}
      aria-label={PANEL_TITLES[name]}
      data-panel={name}
    >
      {Panel ? (
        // Given once when the services are made, so the component's identity is stable.
        createElement(Panel)
      ) : (
        <div className="side-panel__placeholder">
          <h2>{PANEL_TITLES[name]}</h2>
          <p>This panel is not available yet.</p>
        </div>
      )}
    </aside>
  );
}

// The side panels by name. Panels register themselves; a name without a panel shows a
// placeholder, so the toolbar can offer every panel before all of them exist.

import type { ComponentType } from "react";
import type { PanelName } from "./shellStore";

const panels = new Map<PanelName, ComponentType>();

export function registerPanel(name: PanelName, component: ComponentType): void {
  panels.set(name, component);
}

export function panelFor(name: PanelName): ComponentType | undefined {
  return panels.get(name);
}

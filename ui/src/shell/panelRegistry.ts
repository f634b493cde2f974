// The side panels by name. The shell is given the window's panels when it is made; a
// name without a panel shows a placeholder, so the toolbar can offer every panel before
// all of them exist.

import type { ComponentType } from "react";
import type { PanelName } from "./shellStore";

export type PanelComponents = Partial<Record<PanelName, ComponentType>>;

export interface PanelRegistry {
  panelFor(name: PanelName): ComponentType | undefined;
}

export function createPanelRegistry(panels: PanelComponents = {}): PanelRegistry {
  const byName = new Map(Object.entries(panels) as Array<[PanelName, ComponentType]>);
  return { panelFor: (name) => byName.get(name) };
}

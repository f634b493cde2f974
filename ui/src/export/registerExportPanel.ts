// Mounts the export panel in the shell under the name its toolbar button opens.

import { registerPanel } from "../shell/panelRegistry";
import { ExportPanel } from "./ExportPanel";

export function registerExportPanel(): void {
  registerPanel("export", ExportPanel);
}

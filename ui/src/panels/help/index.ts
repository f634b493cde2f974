// Registers the help panel with the shell.

import { registerPanel } from "../../shell/panelRegistry";
import { HelpPanel } from "./HelpPanel";

registerPanel("help", HelpPanel);

export { HelpPanel };

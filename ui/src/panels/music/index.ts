// Registers the music and appended-clips panels with the shell.

import { registerPanel } from "../../shell/panelRegistry";
import { AppendClipsPanel } from "./AppendClipsPanel";
import { MusicPanel } from "./MusicPanel";

registerPanel("music", MusicPanel);
registerPanel("append", AppendClipsPanel);

export { AppendClipsPanel, MusicPanel };

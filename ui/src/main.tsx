import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/700.css";
import "@fontsource/jetbrains-mono/400.css";
import "./shell/theme.css";
import { createDocumentFiles } from "./core/documentFiles/documentFiles";
import { startDocumentWorker } from "./core/documentFiles/startWorker";
import { createHostBridge } from "./core/hostBridge";
import { createPathGrants, grantingDialogs } from "./core/servicePaths";
import { App } from "./shell/App";
import { installGlobalErrorCapture } from "./shell/errorCapture";
import { scheduleMediaWarmUp } from "./shell/player/mediaWarmUp";
import { SIDE_PANELS } from "./shell/sidePanels";
import { createShellServices } from "./shell/shellServices";

// Everything the window uses is made here once and handed down; nothing is a module-wide
// default (React's StrictMode mounts the views twice, the services stay one).
// The dialogs' answers are granted to the processing service through the services' fetch,
// which carries its secret; no dialog opens before the services exist.
const grants = createPathGrants(
  (input, init) => services.fetch(input, init),
  () => services.editor.getState().backendUrl,
);
const bridge = grantingDialogs(createHostBridge(), grants);
installGlobalErrorCapture(window, bridge);
// The document worker starts with the first save, load or autosave.
const files = createDocumentFiles({ startWorker: startDocumentWorker });
const services = createShellServices({ bridge, files, panels: SIDE_PANELS });

const container = document.getElementById("root");
if (!container) throw new Error("The page has no #root element");

createRoot(container).render(
  <StrictMode>
    <App services={services} />
  </StrictMode>,
);

// The media framework starts while the start screen waits, not with the first project.
scheduleMediaWarmUp(window);

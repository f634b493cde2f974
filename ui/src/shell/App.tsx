// The editor window's content: the toolbar, the layout, the note at the foot, the overlays
// and the disconnected bar, inside the error boundary.

import { useEffect } from "react";
import { EditorLayout } from "./EditorLayout";
import { ErrorBoundary } from "./ErrorBoundary";
import { NoticeBar } from "./NoticeBar";
import { Overlays } from "./Overlays";
import { ShellProvider, useServices, useShell } from "./ShellContext";
import type { ShellServices } from "./shellServices";
import { startShell } from "./startShell";
import { Toolbar } from "./Toolbar";
import "./shell.css";
import "./dialogs.css";
import "./player/player.css";

function DisconnectedBar() {
  const disconnected = useShell((state) => state.disconnected);
  if (!disconnected) return null;
  return (
    <div className="disconnected-bar" role="status">
      Backend disconnected — retrying...
    </div>
  );
}

function EditorShell() {
  const services = useServices();
  useEffect(() => startShell(services), [services]);
  return (
    <div className="app">
      <Toolbar />
      <EditorLayout />
      <NoticeBar />
      <Overlays />
      <DisconnectedBar />
    </div>
  );
}

function clearStores(services: ShellServices) {
  for (const storage of [services.settings, services.windowStorage]) {
    try {
      if ("clear" in storage && typeof storage.clear === "function") storage.clear();
    } catch (error) {
      console.warn("Could not clear stored data:", error);
    }
  }
}

/** The window's content for the services the start-up made (main.tsx) or a test's fakes. */
export function App({ services }: { services: ShellServices }) {
  return (
    <ErrorBoundary
      bridge={services.bridge}
      reload={services.reload}
      clearStoredData={() => clearStores(services)}
    >
      <ShellProvider value={services}>
        <EditorShell />
      </ShellProvider>
    </ErrorBoundary>
  );
}

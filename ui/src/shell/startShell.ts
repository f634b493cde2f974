// What the shell sets going when the window's user interface starts: the recovery offer,
// the Escape key, the keyboard shortcuts, the processing service's address, secret and health
// check, the reopening of the last media after a reload, the autosave and the chosen
// model following the transcript's. Returns the function that stops all of it.

import { startAutosave } from "../core/autosave";
import { readRecoveryOffer } from "../core/recovery";
import { mediaPathsOf } from "../core/servicePaths";
import { startHealthCheck } from "./healthCheck";
import { installKeyboardHandler } from "./keyboard";
import { openModalDialog } from "./keyboard/modalDialogs";
import type { ShellServices } from "./shellServices";
import { BUILT_IN_MODEL } from "./transcriptionProgress";
import { followWindowTitle } from "./windowTitle";

export const LAST_MEDIA_PATH_KEY = "quillora:lastMediaPath";

function rememberMediaPath(services: ShellServices, path: string | null) {
  try {
    if (path) services.windowStorage.setItem(LAST_MEDIA_PATH_KEY, path);
    else services.windowStorage.removeItem(LAST_MEDIA_PATH_KEY);
  } catch (error) {
    console.warn("Could not remember the open media:", error);
  }
}

function lastMediaPath(services: ShellServices): string | null {
  try {
    return services.windowStorage.getItem(LAST_MEDIA_PATH_KEY);
  } catch {
    return null;
  }
}

export function startShell(services: ShellServices, target: Window = window): () => void {
  const { editor, shell, bridge } = services;
  let stopped = false;
  const stops: Array<() => void> = [];

  readRecoveryOffer(services.files, services.now())
    .then((offer) => {
      if (!stopped && offer) shell.getState().setRecoveryOffer(offer);
    })
    .catch(services.reportError);

  const onKeyDown = (event: KeyboardEvent) => {
    // Escape in a modal dialog is the dialog's own.
    if (event.key !== "Escape" || openModalDialog() !== null) return;
    shell.getState().setFileMenuOpen(false);
    shell.getState().clearZoneModes();
    if (editor.getState().selectedWordIndices.length > 0) editor.getState().setSelectedWordIndices([]);
  };
  target.addEventListener("keydown", onKeyDown);
  stops.push(() => target.removeEventListener("keydown", onKeyDown));
  stops.push(
    installKeyboardHandler({
      actions: services.actions,
      settings: services.settings,
      shuttle: services.shuttle,
      target,
    }),
  );

  stops.push(
    editor.subscribe((state, previous) => {
      if (state.videoPath !== previous.videoPath) rememberMediaPath(services, state.videoPath);
      const model = state.transcriptionModel;
      // A run that fell back to the built-in recogniser leaves the user's Whisper model chosen.
      if (model && model !== previous.transcriptionModel && model !== BUILT_IN_MODEL) {
        shell.getState().setChosenModel(model);
      }
    }),
  );

  // The media reopens only once the service's address and secret are known, since its URL is
  // built from them.
  const backendUrl = bridge
    .getBackendUrl()
    .then((url) => {
      if (!stopped && typeof url === "string" && url !== "") editor.getState().setBackendUrl(url);
    })
    .catch(services.reportError);
  const serviceSecret = bridge
    .getServiceSecret()
    .then((secret) => {
      if (!stopped) editor.getState().setServiceSecret(secret);
    })
    .catch(services.reportError);
  void Promise.all([backendUrl, serviceSecret]).then(async () => {
    const path = lastMediaPath(services);
    if (stopped || !path || editor.getState().videoPath) return;
    // The service may have started since the user opened it: it is told again.
    await bridge.grantServicePaths?.("open", [path]);
    if (!stopped && !editor.getState().videoPath) editor.getState().loadVideo(path);
  });

  let wasDisconnected = false;
  // A test's bare event target has no page of its own.
  stops.push(followWindowTitle(editor, services.session, target.document ?? document));

  stops.push(
    startHealthCheck({
      editor,
      fetch: services.fetch,
      setDisconnected: (disconnected) => {
        shell.getState().setDisconnected(disconnected);
        // A service that comes back may be a new one, which knows none of the paths granted
        // to the last: the open document's media is granted again, so it goes on playing.
        if (wasDisconnected && !disconnected)
          void bridge.grantServicePaths?.("open", mediaPathsOf(editor.getState()));
        wasDisconnected = disconnected;
      },
    }),
  );
  stops.push(
    startAutosave({ editor, files: services.files, now: services.now, reportError: services.reportError }),
  );

  return () => {
    stopped = true;
    for (const stop of stops) stop();
  };
}

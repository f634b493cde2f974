// Watches the local processing service: GET /health at once and every 30 seconds, and
// again from the start whenever the media or the service's address changes. Only the
// latest answer counts, so a slow old answer cannot overwrite a newer one.

import type { EditorStore } from "../core/editorStore";

export const HEALTH_CHECK_INTERVAL_MS = 30_000;

export interface HealthCheckDeps {
  editor: EditorStore;
  fetch: typeof fetch;
  setDisconnected(disconnected: boolean): void;
  intervalMs?: number;
}

export function startHealthCheck({
  editor,
  fetch: fetchUrl,
  setDisconnected,
  intervalMs = HEALTH_CHECK_INTERVAL_MS,
}: HealthCheckDeps): () => void {
  let latestCheck = 0;
  let stopped = false;
  let timer: ReturnType<typeof setInterval> | null = null;

  const check = async () => {
    const checkId = ++latestCheck;
    let healthy: boolean;
    try {
      const response = await fetchUrl(`${editor.getState().backendUrl}/health`);
      healthy = response.ok;
    } catch {
      healthy = false;
    }
    if (!stopped && checkId === latestCheck) setDisconnected(!healthy);
  };

  const restart = () => {
    if (timer !== null) clearInterval(timer);
    void check();
    timer = setInterval(() => void check(), intervalMs);
  };

  restart();
  const unsubscribe = editor.subscribe((state, previous) => {
    if (state.videoPath !== previous.videoPath || state.backendUrl !== previous.backendUrl) restart();
  });
  return () => {
    stopped = true;
    unsubscribe();
    if (timer !== null) clearInterval(timer);
  };
}

// Starts the window's document worker: its own script, built by Vite as a module next to
// the page's and served from the application's scheme like every asset.

import type { DocumentWorkerPort } from "./documentFiles";

export function startDocumentWorker(): DocumentWorkerPort {
  const worker = new Worker(new URL("./worker.ts", import.meta.url), { type: "module", name: "document" });
  return worker as unknown as DocumentWorkerPort;
}

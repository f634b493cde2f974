// The document worker in the test's own thread: messages are copied with structuredClone
// and delivered as microtasks, as a Web Worker would copy and deliver them, and the host
// is reached through a (fake) host bridge.

import { createDocumentFiles, type DocumentFiles, type DocumentWorkerPort } from "../core/documentFiles/documentFiles";
import { createDocumentWorker } from "../core/documentFiles/documentWorker";
import type { HostTransfer } from "../core/documentFiles/hostTransfer";
import type { HostBridge } from "../core/hostBridge";

export function transferThrough(bridge: HostBridge): HostTransfer {
  return {
    readText: (path) => bridge.readFile(path),
    writeText: async (path, text) => void (await bridge.writeFile(path, text)),
    readAutosave: () => bridge.readAutosave(),
    writeAutosave: (text) => bridge.writeAutosave(text),
  };
}

export function inThreadWorker(transfer: HostTransfer): DocumentWorkerPort {
  let stopped = false;
  const port: DocumentWorkerPort = {
    onmessage: null,
    onerror: null,
    postMessage(message) {
      const copy = structuredClone(message);
      queueMicrotask(() => {
        if (!stopped) handle(copy);
      });
    },
    terminate() {
      stopped = true;
    },
  };
  const handle = createDocumentWorker(transfer, (answer) => {
    const copy = structuredClone(answer);
    queueMicrotask(() => {
      if (!stopped) port.onmessage?.({ data: copy });
    });
  });
  return port;
}

/** Document files whose worker runs in this thread and writes through the bridge. */
export function documentFilesThrough(bridge: HostBridge): DocumentFiles {
  return createDocumentFiles({
    startWorker: () => inThreadWorker(transferThrough(bridge)),
    yieldToPage: () => Promise.resolve(),
  });
}

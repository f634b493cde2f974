// The document worker's logic in the window's own thread, reaching the host through the
// host bridge: what tests use, with fake bridges. Messages are copied with structuredClone
// (buffers handed over, as postMessage hands them) and delivered as microtasks, as a Web
// Worker copies and delivers them, so what cannot cross to a real worker fails here too.

import { createDocumentFiles, type DocumentFiles, type DocumentWorkerPort } from "./documentFiles";
import { createDocumentWorker } from "./documentWorker";
import type { HostTransfer } from "./hostTransfer";
import type { HandOverPort } from "./protocol";

/** The host bridge's text-file and autosave calls. */
export interface TextFileBridge {
  readFile(path: string): Promise<string>;
  writeFile(path: string, text: string): Promise<unknown>;
  readAutosave(): Promise<string | null>;
  writeAutosave(data: string): Promise<void>;
}

export function transferThrough(bridge: TextFileBridge): HostTransfer {
  return {
    readText: (path) => bridge.readFile(path),
    writeText: async (path, text) => void (await bridge.writeFile(path, text)),
    readAutosave: () => bridge.readAutosave(),
    writeAutosave: (text) => bridge.writeAutosave(text),
  };
}

/** Copies a message as postMessage would; a port in it is handed over, not copied. */
function copyOf<T>(message: T): T {
  if (typeof message !== "object" || message === null || !("port" in message))
    return structuredClone(message);
  const { port, ...rest } = message as T & { port: unknown };
  return { ...structuredClone(rest), port } as T;
}

/** Two linked ports: what one posts, the other receives, copied, once it listens. */
export function inThreadChannel(): { port1: HandOverPort; port2: HandOverPort } {
  const make = () => {
    const waiting: unknown[] = [];
    let listener: ((event: { data: unknown }) => void) | null = null;
    const port = {
      peer: null as null | { deliver(data: unknown): void },
      closed: false,
      deliver(data: unknown) {
        if (port.closed) return;
        if (listener) listener({ data });
        else waiting.push(data);
      },
      get onmessage() {
        return listener;
      },
      set onmessage(value) {
        listener = value;
        for (const data of waiting.splice(0)) queueMicrotask(() => port.deliver(data));
      },
      postMessage(data: unknown) {
        const copy = structuredClone(data);
        queueMicrotask(() => port.peer?.deliver(copy));
      },
      close() {
        port.closed = true;
      },
    };
    return port;
  };
  const port1 = make();
  const port2 = make();
  port1.peer = port2;
  port2.peer = port1;
  return { port1, port2 };
}

export function inThreadWorker(transfer: HostTransfer): DocumentWorkerPort {
  let stopped = false;
  const port: DocumentWorkerPort = {
    onmessage: null,
    onerror: null,
    postMessage(message) {
      const copy = copyOf(message);
      queueMicrotask(() => {
        if (!stopped) handle(copy);
      });
    },
    terminate() {
      stopped = true;
    },
  };
  const handle = createDocumentWorker(transfer, (answer, handedOver = []) => {
    const copy = structuredClone(answer, { transfer: handedOver });
    queueMicrotask(() => {
      if (!stopped) port.onmessage?.({ data: copy });
    });
  });
  return port;
}

/** Document files whose worker runs in this thread and writes through the bridge. */
export function documentFilesThrough(bridge: TextFileBridge): DocumentFiles {
  return createDocumentFiles({
    startWorker: () => inThreadWorker(transferThrough(bridge)),
    yieldToPage: () => Promise.resolve(),
    createChannel: inThreadChannel,
  });
}

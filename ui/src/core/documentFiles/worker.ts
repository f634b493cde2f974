// The document worker's entry: the handler of documentWorker.ts with the host reached by
// fetch through the application's scheme.

import { createDocumentWorker } from "./documentWorker";
import { createFetchTransfer } from "./hostTransfer";
import type { FromWorker, ToWorker } from "./protocol";

const scope = self as unknown as {
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};
const handle = createDocumentWorker(createFetchTransfer(), (message, transfer) =>
  scope.postMessage(message, transfer),
);
scope.onmessage = (event) => handle(event.data);

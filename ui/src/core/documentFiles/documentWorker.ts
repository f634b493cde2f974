// The document worker's logic: it keeps a copy of the open document, changed by the
// window's messages, and turns it into the project file, the autosave snapshot and the
// unsaved-work fingerprint, writing them through the host transfer; and it reads and
// parses files for the window. The texts are built by the same functions the window used
// to call, so the files stay byte for byte what they were. Runs in a Web Worker
// (worker.ts), or in the window's own thread in tests.

import { buildAutosaveSnapshot, type AutosaveSource } from "../document/autosaveSnapshot";
import { documentTextOf, documentTextOfFile } from "../document/documentText";
import { buildProjectDocument } from "../document/projectFile";
import { checkDocumentSizes } from "../document/sizeLimits";
import { withGlobalStartIndices } from "../document/transcriptLists";
import type { SegmentRecord } from "../documentTypes";
import type { HostTransfer } from "./hostTransfer";
import { applyChange } from "./listChanges";
import type { FromWorker, ReadFile, ReadList, ToWorker } from "./protocol";
import { fingerprint } from "./fingerprint";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Whether two parsed records have the same members in the same order, with the same plain values. */
function sameRecord(a: unknown, b: unknown): boolean {
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  const otherKeys = Object.keys(b);
  return (
    keys.length === otherKeys.length &&
    keys.every((key, at) => {
      const value = a[key];
      return otherKeys[at] === key && value === b[key] && (typeof value !== "object" || value === null);
    })
  );
}

/**
 * A file holds each word twice, in the flat list and in its segment. The parsed copy holds
 * it once, as the editor's own transcripts do: a segment's word that equals the flat list's
 * record at its place becomes that record. The texts written from it do not change, and
 * the message to the window carries each word once (a message keeps shared records shared).
 */
function shareSegmentWords(file: Json): void {
  const { words, segments } = file;
  if (!Array.isArray(words) || !Array.isArray(segments)) return;
  let next = 0;
  for (const segment of segments) {
    if (!isRecord(segment) || !Array.isArray(segment.words)) return;
    const own = segment.words;
    for (let index = 0; index < own.length; index += 1, next += 1) {
      if (next < words.length && sameRecord(own[index], words[next])) own[index] = words[next];
    }
  }
}

/** The autosave's parsed text; undefined when there is none or it is not JSON (no offer). */
function parsedSnapshot(text: string | null): unknown {
  if (text === null || text === "") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Creates the worker's message handler; `post` sends an answer to the window. */
export function createDocumentWorker(
  transfer: HostTransfer,
  post: (message: FromWorker, transfer?: Transferable[]) => void,
) {
  const copy: Json = {};
  let lastRead: { id: number; file: Json } | null = null;
  const document = () => copy as unknown as AutosaveSource;

  const answer = (id: number, work: Promise<string | ReadFile | null>) => {
    work.then(
      (value) => post({ type: "done", id, value }),
      (error: unknown) => post({ type: "failed", id, message: messageOf(error) }),
    );
  };

  /**
   * Answers a read with the parsed file, once it is known to be within the sizes a document
   * may have: the window never receives one beyond them. A project file's fingerprint is
   * made afterwards, while the window loads the document, and follows in its own message.
   */
  const sendRead = (id: number, file: unknown, withFingerprint: boolean) => {
    checkDocumentSizes(file);
    if (isRecord(file)) {
      shareSegmentWords(file);
      lastRead = { id, file };
    }
    post({ type: "done", id, value: { file } });
    if (withFingerprint) sendFingerprint(id, file);
  };

  const sendFingerprint = (id: number, file: unknown) => {
    // Built before anything is awaited: the messages after this one may change the copy.
    let text: string;
    try {
      text = documentTextOfFile(file);
    } catch (error) {
      post({ type: "fingerprintFailed", id, message: messageOf(error) });
      return;
    }
    fingerprint(text).then(
      (value) => post({ type: "fingerprint", id, value }),
      (error: unknown) => post({ type: "fingerprintFailed", id, message: messageOf(error) }),
    );
  };

  /** Runs a request that posts its own answer; a failure before that is the answer. */
  const answering = (id: number, work: Promise<void>) => {
    work.catch((error: unknown) => post({ type: "failed", id, message: messageOf(error) }));
  };

  /** Handles one message; the promise (of a take-over) holds back the messages after it. */
  const handle = (message: ToWorker): Promise<void> | void => {
    switch (message.type) {
      case "set":
        copy[message.field] = message.value;
        break;
      case "change":
        applyChange(copy[message.field] as unknown[], message.change);
        break;
      case "adopt":
        if (lastRead?.id !== message.readId) break;
        for (const list of message.lists) copy[list] = adoptedList(list, lastRead.file);
        lastRead = null;
        break;
      case "writeProject": {
        // Texts are built before anything is awaited: later messages change the copy.
        const text = JSON.stringify(buildProjectDocument(document(), new Date(message.savedAt)), null, 2);
        const unsavedWork = documentTextOf(document());
        answer(
          message.id,
          transfer
            .writeText(message.path, text)
            .then(() => (unsavedWork === null ? null : fingerprint(unsavedWork))),
        );
        break;
      }
      case "writeAutosave": {
        const text = JSON.stringify(
          buildAutosaveSnapshot(document(), new Date(message.savedAt), message.projectName),
        );
        answer(
          message.id,
          transfer.writeAutosave(text).then(() => null),
        );
        break;
      }
      case "unsavedWork": {
        const text = documentTextOf(document());
        answer(message.id, text === null ? Promise.resolve(null) : fingerprint(text));
        break;
      }
      case "readProject": {
        const { id, path } = message;
        answering(
          id,
          transfer.readText(path).then((text) => sendRead(id, JSON.parse(text), true)),
        );
        break;
      }
      case "readAutosave": {
        const { id } = message;
        answering(
          id,
          transfer.readAutosave().then((text) => {
            const file = parsedSnapshot(text);
            if (file === undefined) post({ type: "done", id, value: null });
            else sendRead(id, file, false);
          }),
        );
        break;
      }
      case "handOver":
        message.port.postMessage(copy);
        message.port.close();
        break;
      case "takeOver":
        return new Promise((resolve) => {
          message.port.onmessage = (event) => {
            Object.assign(copy, event.data);
            message.port.close();
            post({ type: "done", id: message.id, value: null });
            resolve();
          };
        });
    }
  };

  let ready: Promise<void> = Promise.resolve();
  return (message: ToWorker) => {
    ready = ready
      .then(() => handle(message))
      .catch((error: unknown) => post({ type: "broken", message: messageOf(error) }));
  };
}

/** A list of a read file as the loaded document holds it: segments know their first word. */
function adoptedList(list: ReadList, file: Json): unknown {
  return list === "segments" ? withGlobalStartIndices(file.segments as SegmentRecord[]) : file.words;
}

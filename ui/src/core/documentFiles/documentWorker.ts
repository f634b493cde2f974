// The document worker's logic: it keeps a copy of the open document, changed by the
// window's messages, and turns it into the project file, the autosave snapshot and the
// unsaved-work fingerprint, writing them through the host transfer; and it reads and
// parses files for the window. The texts are built by the same functions the window used
// to call, so the files stay byte for byte what they were. Runs in a Web Worker
// (worker.ts), or in the window's own thread in tests.

import { buildAutosaveSnapshot, type AutosaveSource } from "../document/autosaveSnapshot";
import { documentTextOf, documentTextOfFile } from "../document/documentText";
import { buildProjectDocument } from "../document/projectFile";
import { withGlobalStartIndices } from "../document/transcriptLists";
import type { SegmentRecord } from "../documentTypes";
import type { HostTransfer } from "./hostTransfer";
import { applyChange, recordCount } from "./listChanges";
import {
  MAX_RECORDS_PER_MESSAGE,
  type FromWorker,
  type ReadFile,
  type ReadList,
  type ToWorker,
} from "./protocol";
import { fingerprint } from "./fingerprint";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Two flat records with the same members in the same order and identical values. */
function sameFlatRecord(a: unknown, b: unknown): boolean {
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  const otherKeys = Object.keys(b);
  if (keys.length !== otherKeys.length) return false;
  return keys.every(
    (key, index) =>
      otherKeys[index] === key && a[key] === b[key] && (typeof a[key] !== "object" || a[key] === null),
  );
}

/**
 * Makes each segment's words the very records of the flat word list where they are equal,
 * as the editor's own transcripts are: the parts sent to the window then carry each word
 * once, and the window holds it once. The texts written from them do not change.
 */
function shareSegmentWords(words: unknown[], segments: unknown[]): void {
  let index = 0;
  for (const segment of segments) {
    const own = isRecord(segment) ? segment.words : undefined;
    if (!Array.isArray(own)) return;
    for (let i = 0; i < own.length; i++, index++) {
      if (index < words.length && sameFlatRecord(words[index], own[i])) own[i] = words[index];
    }
  }
}

/**
 * The file's lists in parts of about MAX_RECORDS_PER_MESSAGE records, each part the
 * segments and the words they hold, so a word and its segment's copy travel together.
 */
function* listParts(
  words: unknown[],
  segments: unknown[],
): Generator<{ words: unknown[]; segments: unknown[] }> {
  let wordStart = 0;
  let wordEnd = 0;
  let segmentStart = 0;
  let records = 0;
  for (let i = 0; i < segments.length; i++) {
    const size = recordCount(segments[i]) - 1;
    wordEnd = Math.min(words.length, wordEnd + size);
    records += 1 + size;
    if (records >= MAX_RECORDS_PER_MESSAGE) {
      yield { words: words.slice(wordStart, wordEnd), segments: segments.slice(segmentStart, i + 1) };
      wordStart = wordEnd;
      segmentStart = i + 1;
      records = 0;
    }
  }
  for (let start = wordStart; start < words.length || segmentStart < segments.length;) {
    const end = Math.min(words.length, start + MAX_RECORDS_PER_MESSAGE);
    yield { words: words.slice(start, end), segments: segments.slice(segmentStart) };
    segmentStart = segments.length;
    start = end;
  }
}

/** Creates the worker's message handler; `post` sends an answer to the window. */
export function createDocumentWorker(transfer: HostTransfer, post: (message: FromWorker) => void) {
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
   * Sends a parsed file: its long lists in parts first, then the rest. The fingerprint is
   * made after the parts are on their way, while the window receives them.
   */
  const sendRead = async (id: number, file: unknown, unsavedWork: boolean): Promise<ReadFile> => {
    const lists = isRecord(file)
      ? (["words", "segments"] as const).filter((key) => Array.isArray(file[key]))
      : [];
    let shell = file;
    if (isRecord(file)) {
      const words = Array.isArray(file.words) ? file.words : [];
      const segments = Array.isArray(file.segments) ? file.segments : [];
      shareSegmentWords(words, segments);
      for (const part of listParts(words, segments)) post({ type: "part", id, ...part });
      lastRead = { id, file };
      // The lists keep their places among the members; the window fills them from the parts.
      shell = { ...file, ...Object.fromEntries(lists.map((key) => [key, []])) };
    }
    const fingerprintText = unsavedWork ? await fingerprint(documentTextOfFile(file)) : null;
    return { file: shell, lists, unsavedWork: fingerprintText };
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
        const text = JSON.stringify(buildAutosaveSnapshot(document(), new Date(message.savedAt)));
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
      case "readProject":
        answer(
          message.id,
          transfer.readText(message.path).then((text) => sendRead(message.id, JSON.parse(text), true)),
        );
        break;
      case "readAutosave":
        answer(
          message.id,
          transfer.readAutosave().then((text) => {
            if (text === null || text === "") return null;
            let file: unknown;
            try {
              file = JSON.parse(text);
            } catch {
              return null; // a malformed autosave is no offer
            }
            return sendRead(message.id, file, false);
          }),
        );
        break;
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

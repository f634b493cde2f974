// The document worker's logic: it keeps a copy of the open document, changed by the
// window's messages, and turns it into the project file, the autosave snapshot and the
// unsaved-work fingerprint, writing them through the host transfer; and it reads and
// parses files for the window. The texts are built by the same functions the window used
// to call, so the files stay byte for byte what they were. Runs in a Web Worker
// (worker.ts), or in the window's own thread in tests.

import { buildAutosaveSnapshot, type AutosaveSource } from "../document/autosaveSnapshot";
import { documentTextOf, documentTextOfFile } from "../document/documentText";
import { buildProjectDocument } from "../document/projectFile";
import { checkListLength } from "../document/sizeLimits";
import { withGlobalStartIndices } from "../document/transcriptLists";
import type { SegmentRecord } from "../documentTypes";
import type { HostTransfer } from "./hostTransfer";
import { applyChange } from "./listChanges";
import { readProjectColumns } from "./projectColumns";
import { WORDS_PER_MESSAGE, type FromWorker, type ReadFile, type ReadList, type ToWorker } from "./protocol";
import {
  fromColumns,
  sliceColumns,
  toColumns,
  transferablesOf,
  type RecordColumns,
  type RunsOf,
} from "./recordColumns";
import { fingerprint } from "./fingerprint";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * The worker's copy holds each word once, as the editor's own transcripts do: a segment
 * whose words were sent as a run of the flat list takes that run's records. The texts
 * written from them do not change.
 */
function shareRuns(segments: unknown[], words: unknown[], columns: RecordColumns): void {
  const { runStarts, runLengths, shapeOf } = columns;
  if (!runStarts || !runLengths) return;
  segments.forEach((segment, index) => {
    if (shapeOf[index] === 0 || !isRecord(segment) || !Array.isArray(segment.words)) return;
    segment.words = words.slice(runStarts[index], runStarts[index] + runLengths[index]);
  });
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
  wordsPerMessage = WORDS_PER_MESSAGE,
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
   * Answers a read with the file whose long lists are empty (`shell`) and the lists as
   * columns handed over to the window: the words first, in slices the window rebuilds one
   * task each, then the answer with the segments. The buffers sent are copies: the worker
   * keeps its columns.
   */
  const postRead = (
    id: number,
    shell: unknown,
    words: RecordColumns | null,
    segments: RecordColumns | null,
  ) => {
    if (words) {
      for (let from = 0; from < words.length; from += wordsPerMessage) {
        const slice = sliceColumns(words, from, Math.min(words.length, from + wordsPerMessage));
        post({ type: "words", id, columns: slice }, transferablesOf(slice));
      }
    }
    const sentSegments = segments ? sliceColumns(segments, 0, segments.length) : null;
    post(
      { type: "done", id, value: { file: shell, segments: sentSegments } },
      sentSegments ? transferablesOf(sentSegments) : [],
    );
  };

  /**
   * Answers a read of a parsed file, its long lists as columns. A project file's
   * fingerprint is made afterwards, while the window loads the document, and follows in
   * its own message.
   */
  const sendRead = (id: number, file: unknown, withFingerprint: boolean) => {
    if (!isRecord(file)) {
      post({ type: "done", id, value: { file, segments: null } });
    } else {
      const words = Array.isArray(file.words) ? file.words : null;
      const segments = Array.isArray(file.segments) ? file.segments : null;
      // The window makes a record of every word sent: millions would take its memory. The
      // window checks the whole file once it has it.
      checkListLength("words", words?.length ?? 0);
      const wordColumns = words ? toColumns(words) : null;
      const runs: RunsOf | undefined =
        words && wordColumns ? { key: "words", list: words, columns: wordColumns } : undefined;
      const segmentColumns = segments ? toColumns(segments, runs) : null;
      // The lists keep their places among the members; the window fills them from the columns.
      const shell: Json = { ...file };
      if (words) shell.words = [];
      if (segments) shell.segments = [];
      postRead(id, shell, wordColumns, segmentColumns);
      if (segments && segmentColumns && words) shareRuns(segments, words, segmentColumns);
      lastRead = { id, file };
    }
    if (withFingerprint) sendFingerprint(id, file);
  };

  /**
   * Takes as its copy a project the window read as the host's columns and loads itself
   * (see documentFiles.ts): the window needs no answer, only the fingerprint.
   */
  const takeColumns = (id: number, wordsAnswer: ArrayBuffer, restAnswer: ArrayBuffer) => {
    const columns = readProjectColumns(wordsAnswer, restAnswer);
    const words = fromColumns(columns.words);
    const shell = JSON.parse(columns.shellText) as Json;
    const file: Json = { ...shell, words, segments: fromColumns(columns.segments, words) };
    lastRead = { id, file };
    sendFingerprint(id, file);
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
      case "takeColumns":
        takeColumns(message.id, message.words, message.rest);
        break;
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

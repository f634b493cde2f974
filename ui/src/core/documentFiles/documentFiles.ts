// The window's side of the document worker. Saving, the autosave and reading a project
// cost the window's thread only what changed since the last request: the worker keeps a
// copy of the document and builds, parses and moves the long texts itself. Requests run
// one at a time, in order; a list that changed wholesale (a new transcript) is sent in
// parts with the page given a turn between them. A read file comes back parsed, in one
// message, and the copy then takes the lists the loaded document holds from it.
//
// The parts, each made by a function of its own below: the link to the worker (start,
// answers, stop), the copy's mirror (what was sent, by identity), the worker's recycling
// (a fresh one takes over the copy after a long document's requests), and the reads.

import { projectNameFromPath } from "../projectPaths";
import type { AutosaveSource } from "../document/autosaveSnapshot";
import { listChange, splitChange, type ListChange } from "./listChanges";
import {
  MAX_RECORDS_PER_MESSAGE,
  MIRRORED_FIELDS,
  type FromWorker,
  type HandOverPort,
  type MirroredField,
  type ReadFile,
  type ReadList,
  type ToWorker,
} from "./protocol";

/** What the worker copies from the editor's state: the document and the autosaved mark points. */
export type DocumentSource = AutosaveSource;

/** The part of a Web Worker the window uses. */
export interface DocumentWorkerPort {
  postMessage(message: ToWorker, transfer?: Transferable[]): void;
  onmessage: ((event: { data: FromWorker }) => void) | null;
  onerror: ((event: { message?: string }) => void) | null;
  terminate(): void;
}

/** A file read through the worker. */
export interface LoadedFile {
  /** The parsed file. */
  file: unknown;
  /**
   * Fingerprint of its unsaved-work text (project files only; null for others). It comes
   * after the file, so the document can be loaded meanwhile.
   */
  unsavedWork: Promise<string | null>;
  readonly readId: number;
}

export interface DocumentFiles {
  /** Writes the project file; resolves the fingerprint of the written document's unsaved-work text. */
  writeProject(path: string, document: DocumentSource, savedAt: Date): Promise<string | null>;
  writeAutosave(document: DocumentSource, savedAt: Date): Promise<void>;
  /** The fingerprint of the document's unsaved-work text, or null without media. */
  unsavedWork(document: DocumentSource): Promise<string | null>;
  readProject(path: string): Promise<LoadedFile>;
  /** The autosave snapshot, or null when there is none or it is not JSON. */
  readAutosave(): Promise<LoadedFile | null>;
  /**
   * Tells the worker the document was loaded from `read` (null: it was not), so its copy
   * takes the read lists the document holds unchanged instead of receiving them again.
   */
  loaded(read: LoadedFile, document: DocumentSource | null): Promise<void>;
  dispose(): void;
}

export interface DocumentFilesOptions {
  startWorker(): DocumentWorkerPort;
  /** Gives the page a turn between the parts of a long list. */
  yieldToPage?(): Promise<void>;
  /** The channel through which a worker hands its copy to its successor. */
  createChannel?(): { port1: HandOverPort; port2: HandOverPort };
  /** From this many words on, a worker is replaced after its requests (see RECYCLE_FROM_WORDS). */
  recycleFromWords?: number;
  /** How long the worker is left idle before it is replaced. */
  recycleDelayMs?: number;
}

/**
 * A worker's garbage collector runs only when the worker allocates, so the megabytes of
 * text a request leaves behind would stay until the next request, and the next (measured:
 * some 40 MB after reading and saving a 50,000-word project). So once the requests on a
 * long document are over, a fresh worker takes over the copy (worker to worker, not
 * through the window's thread) and the old one is stopped with all it holds. 5,000 words
 * make about 1.2 MB of project text.
 */
const RECYCLE_FROM_WORDS = 5000;
/** Requests often come in runs (a load, then its comparison; a save, then the autosave). */
const RECYCLE_DELAY_MS = 2000;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

type Json = Record<string, unknown>;
const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const sameItems = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((item, index) => item === b[index]);

/** The document's segments are the read ones, each with its first word's index added. */
function holdsReadSegments(held: readonly unknown[], read: unknown[]): boolean {
  if (held.length !== read.length) return false;
  let first = 0;
  return read.every((segment, index) => {
    const copy = held[index];
    if (!isRecord(segment) || !isRecord(copy) || !Array.isArray(segment.words)) return false;
    const keys = Object.keys(segment);
    if (!("globalStartIndex" in segment)) keys.push("globalStartIndex");
    const heldKeys = Object.keys(copy);
    const same =
      copy.globalStartIndex === first &&
      heldKeys.length === keys.length &&
      keys.every(
        (key, at) => heldKeys[at] === key && (key === "globalStartIndex" || copy[key] === segment[key]),
      );
    first += segment.words.length;
    return same;
  });
}

/** The read lists the loaded document holds as they were read. */
function listsHeld(file: unknown, document: DocumentSource | null): ReadList[] {
  if (!document || !isRecord(file)) return [];
  const lists: ReadList[] = [];
  if (Array.isArray(file.words) && sameItems(document.words, file.words)) lists.push("words");
  if (Array.isArray(file.segments) && holdsReadSegments(document.segments, file.segments))
    lists.push("segments");
  return lists;
}

/** Runs tasks one at a time, in the order asked; a failed task does not stop the next. */
function oneAtATime() {
  let queue: Promise<unknown> = Promise.resolve();
  return function exclusive<T>(task: () => Promise<T>): Promise<T> {
    const run = queue.then(task, task);
    queue = run.catch(() => undefined);
    return run;
  };
}

interface Waiting<T> {
  resolve(value: T): void;
  reject(error: Error): void;
}

/**
 * The link to the current worker: starts one when asked, matches its answers to the
 * requests (and a read's fingerprint to its read), and fails everything still waiting
 * when the worker breaks or stops.
 */
function workerLink(startWorker: () => DocumentWorkerPort, onStopped: () => void) {
  let port: DocumentWorkerPort | null = null;
  const pending = new Map<number, Waiting<string | ReadFile | null>>();
  const fingerprints = new Map<number, Waiting<string>>();
  let nextId = 1;

  const stop = (reason: string) => {
    port?.terminate();
    port = null;
    for (const entry of [...pending.values(), ...fingerprints.values()]) entry.reject(new Error(reason));
    pending.clear();
    fingerprints.clear();
    onStopped();
  };

  const receive = (message: FromWorker) => {
    if (message.type === "broken") {
      stop(`The document worker failed: ${message.message}`);
      return;
    }
    if (message.type === "fingerprint" || message.type === "fingerprintFailed") {
      const waiting = fingerprints.get(message.id);
      fingerprints.delete(message.id);
      if (message.type === "fingerprint") waiting?.resolve(message.value);
      else waiting?.reject(new Error(message.message));
      return;
    }
    const entry = pending.get(message.id);
    if (!entry) return;
    pending.delete(message.id);
    if (message.type === "failed") entry.reject(new Error(message.message));
    else entry.resolve(message.value);
  };

  /** A started worker, not yet the current one (see `replace`). */
  const start = (): DocumentWorkerPort => {
    const started = startWorker();
    started.onmessage = (event) => receive(event.data);
    started.onerror = (event) => {
      if (started === port) stop(`The document worker stopped: ${event.message ?? "unknown error"}`);
    };
    return started;
  };

  const post = (target: DocumentWorkerPort, message: ToWorker, transfer: Transferable[] = []) => {
    if (target !== port) throw new Error("The document worker stopped");
    target.postMessage(message, transfer);
  };

  return {
    /** The current worker, or null when none runs. */
    current: () => port,
    /** The current worker; `fresh` says whether it was started for this call. */
    worker(): { target: DocumentWorkerPort; fresh: boolean } {
      if (port) return { target: port, fresh: false };
      port = start();
      return { target: port, fresh: true };
    },
    /** Makes a newly started worker the current one and gives back the one it replaces. */
    replace(): { old: DocumentWorkerPort | null; fresh: DocumentWorkerPort } {
      const old = port;
      port = start();
      return { old, fresh: port };
    },
    stop,
    post,
    newId: () => nextId++,
    request: (target: DocumentWorkerPort, message: ToWorker & { id: number }, transfer?: Transferable[]) =>
      new Promise<string | ReadFile | null>((resolve, reject) => {
        pending.set(message.id, { resolve, reject });
        post(target, message, transfer);
      }),
    /** The fingerprint the worker sends after the read `id` of a project file. */
    fingerprintOf(id: number): Promise<string> {
      const unsavedWork = new Promise<string>((resolve, reject) => fingerprints.set(id, { resolve, reject }));
      // Whoever loads the file waits for it; a read that fails or is not loaded leaves it unasked.
      unsavedWork.catch(() => undefined);
      return unsavedWork;
    },
    /** Nothing was read: no fingerprint is coming for `id`. */
    noFingerprint: (id: number) => void fingerprints.delete(id),
  };
}

type WorkerLink = ReturnType<typeof workerLink>;

/**
 * What the worker's copy holds, by field, as last sent; `sync` brings it up to a document
 * by sending what changed by identity, a long list change in parts.
 */
function copyMirror(link: WorkerLink, yieldToPage: () => Promise<void>) {
  let sent = new Map<MirroredField, unknown>();

  const sendChange = async (target: DocumentWorkerPort, field: MirroredField, change: ListChange) => {
    for (const [index, part] of splitChange(change, MAX_RECORDS_PER_MESSAGE).entries()) {
      if (index > 0) await yieldToPage();
      link.post(target, { type: "change", field, change: part });
    }
  };

  return {
    /** A fresh worker holds nothing yet. */
    forget: () => {
      sent = new Map();
    },
    /** The copy holds `value` as `field` (it took it from a read). */
    holds: (field: MirroredField, value: unknown) => void sent.set(field, value),
    async sync(target: DocumentWorkerPort, document: DocumentSource) {
      for (const field of MIRRORED_FIELDS) {
        const next = document[field];
        const previous = sent.get(field);
        if (sent.has(field) && previous === next) continue;
        // Until the field is wholly sent, nothing is known about the worker's copy of it.
        sent.delete(field);
        if (Array.isArray(next)) {
          if (!Array.isArray(previous)) link.post(target, { type: "set", field, value: [] });
          const change = listChange(Array.isArray(previous) ? previous : [], next);
          if (change) await sendChange(target, field, change);
        } else {
          link.post(target, { type: "set", field, value: next });
        }
        sent.set(field, next);
      }
    },
  };
}

/**
 * Replaces the worker by a fresh one holding the same copy once it has been idle a while
 * after requests on a long document (see RECYCLE_FROM_WORDS).
 */
function workerRecycling(
  link: WorkerLink,
  exclusive: ReturnType<typeof oneAtATime>,
  {
    createChannel,
    recycleFromWords,
    recycleDelayMs,
  }: Required<Pick<DocumentFilesOptions, "createChannel" | "recycleFromWords" | "recycleDelayMs">>,
) {
  let timer: ReturnType<typeof setTimeout> | null = null;

  const recycle = () =>
    exclusive(async () => {
      const current = link.current();
      if (!current) return;
      const channel = createChannel();
      link.post(current, { type: "handOver", port: channel.port1 }, [
        channel.port1 as unknown as Transferable,
      ]);
      const { old, fresh } = link.replace();
      try {
        await link.request(fresh, { type: "takeOver", id: link.newId(), port: channel.port2 }, [
          channel.port2 as unknown as Transferable,
        ]);
      } catch {
        // The failure stopped the worker; the next request starts one with the whole document.
      } finally {
        old?.terminate();
      }
    });

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  return {
    cancel,
    /** Requests on a document of `wordCount` words are over for now. */
    after(wordCount: number) {
      cancel();
      if (wordCount < recycleFromWords) return;
      timer = setTimeout(() => {
        timer = null;
        void recycle();
      }, recycleDelayMs);
    },
  };
}

export function createDocumentFiles({
  startWorker,
  yieldToPage = nextTask,
  createChannel = () => new MessageChannel() as unknown as { port1: HandOverPort; port2: HandOverPort },
  recycleFromWords = RECYCLE_FROM_WORDS,
  recycleDelayMs = RECYCLE_DELAY_MS,
}: DocumentFilesOptions): DocumentFiles {
  /** The last file read, until the window says what it loaded from it. */
  let lastRead: LoadedFile | null = null;
  const link = workerLink(startWorker, () => {
    lastRead = null;
  });
  const exclusive = oneAtATime();
  const mirror = copyMirror(link, yieldToPage);
  const recycling = workerRecycling(link, exclusive, { createChannel, recycleFromWords, recycleDelayMs });

  const worker = (): DocumentWorkerPort => {
    const { target, fresh } = link.worker();
    if (fresh) mirror.forget();
    return target;
  };

  /** A request about `document`, once the copy holds it; the worker is recycled after it. */
  const synced = <T>(document: DocumentSource, ask: (target: DocumentWorkerPort, id: number) => Promise<T>) =>
    exclusive(async () => {
      const target = worker();
      try {
        await mirror.sync(target, document);
        return await ask(target, link.newId());
      } finally {
        recycling.after(document.words.length);
      }
    });

  const textAnswer = (value: string | ReadFile | null) => (typeof value === "string" ? value : null);

  /** Reads a file through the worker; `withFingerprint` for a project file, whose fingerprint follows. */
  const read = (message: (id: number) => ToWorker & { id: number }, withFingerprint: boolean) =>
    exclusive(async (): Promise<LoadedFile | null> => {
      const target = worker();
      const id = link.newId();
      const unsavedWork = withFingerprint ? link.fingerprintOf(id) : Promise.resolve(null);
      let loaded: LoadedFile | null = null;
      try {
        const value = await link.request(target, message(id));
        if (value !== null && typeof value !== "string")
          loaded = { file: value.file, unsavedWork, readId: id };
      } finally {
        if (loaded === null) link.noFingerprint(id);
      }
      if (loaded !== null) lastRead = loaded;
      return loaded;
    });

  return {
    writeProject: (path, document, savedAt) =>
      synced(document, async (target, id) =>
        textAnswer(
          await link.request(target, { type: "writeProject", id, path, savedAt: savedAt.getTime() }),
        ),
      ),

    writeAutosave: (document, savedAt) =>
      synced(document, async (target, id) => {
        // The project's name is not a document field: it goes with the message.
        const projectName = document.projectFilePath ? projectNameFromPath(document.projectFilePath) : null;
        await link.request(target, { type: "writeAutosave", id, savedAt: savedAt.getTime(), projectName });
      }),

    unsavedWork: (document) =>
      synced(document, async (target, id) =>
        textAnswer(await link.request(target, { type: "unsavedWork", id })),
      ),

    readProject: async (path) => {
      const loaded = await read((id) => ({ type: "readProject", id, path }), true);
      if (!loaded) throw new Error(`Failed to read ${path}: the host gave no text`);
      return loaded;
    },

    readAutosave: () => read((id) => ({ type: "readAutosave", id }), false),

    loaded: (readFile, document) =>
      exclusive(async () => {
        const port = link.current();
        // A later read, or a restarted worker, has replaced this one: nothing to take over.
        if (readFile !== lastRead || !port) return;
        lastRead = null;
        const lists = listsHeld(readFile.file, document);
        link.post(port, { type: "adopt", readId: readFile.readId, lists });
        for (const list of lists) mirror.holds(list, document?.[list]);
        // The read's text and parse are garbage now, however long the file was.
        const file = readFile.file;
        recycling.after(isRecord(file) && Array.isArray(file.words) ? file.words.length : 0);
      }),

    dispose: () => {
      recycling.cancel();
      link.stop("The document worker was stopped");
    },
  };
}

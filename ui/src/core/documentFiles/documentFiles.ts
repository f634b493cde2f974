// The window's side of the document worker. Saving, the autosave and reading a project
// cost the window's thread only what changed since the last request: the worker keeps a
// copy of the document and builds, parses and moves the long texts itself. Requests run
// one at a time, in order; a list that changed wholesale (a new transcript) is sent in
// parts with the page given a turn between them. A read file's lists come as columns and
// are rebuilt here: a project's straight from the host, other files' from the worker.

import { projectNameFromPath } from "../projectPaths";
import type { AutosaveSource } from "../document/autosaveSnapshot";
import { checkDocumentSizes, checkListLength } from "../document/sizeLimits";
import { listChange, splitChange, type ListChange } from "./listChanges";
import type { ProjectColumnsAnswer } from "./hostTransfer";
import { readRestColumns, readWordColumns } from "./projectColumns";
import { fromColumns } from "./recordColumns";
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

/** A file read through the worker, whole again. */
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
  /**
   * The host's columns of a project file, or null when it sends none (see
   * HostTransfer.readProjectColumns). Without it every project is read by the worker.
   */
  projectColumns?(path: string): Promise<ProjectColumnsAnswer | null>;
  /** Resolves once the window has painted what it just changed (see readColumns). */
  afterPaint?(): Promise<void>;
  /** Words of a project's columns rebuilt at a time. */
  wordsPerRange?: number;
  /** How long the rebuilding of a project's words runs before the page gets a turn. */
  rebuildBudgetMs?: number;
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

/**
 * The window rebuilds a project's words in ranges of this many, and gives the page a turn
 * once it has spent REBUILD_BUDGET_MS on them: a frame's budget less room for the frame.
 * A turn costs more than the time it yields (whatever queued meanwhile runs first), so a
 * quick machine rebuilds 50,000 words in one task and a slow one in a few.
 */
const WORDS_PER_RANGE = 5000;
const REBUILD_BUDGET_MS = 10;

/** A hidden window paints no frames: this long at most is waited for one. */
const PAINT_WAIT_MS = 100;

const nextPaint = () =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });

type Json = Record<string, unknown>;
const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

interface Pending {
  resolve(value: string | ReadFile | null): void;
  reject(error: Error): void;
}

interface PendingFingerprint {
  resolve(value: string): void;
  reject(error: Error): void;
}

/**
 * The read file with its lists rebuilt: the words as they came before it, the segments from
 * their columns. Every read, a project's or the autosave's, by either path, ends here: a file
 * beyond the sizes a document may have is refused before any view sees it.
 */
function wholeFile(read: ReadFile, slices: unknown[][] | undefined): unknown {
  const file = read.file;
  if (!isRecord(file)) return file;
  const words = slices && (slices.length === 1 ? slices[0] : ([] as unknown[]).concat(...slices));
  if (words) file.words = words;
  if (read.segments) file.segments = fromColumns(read.segments, words ?? []);
  checkDocumentSizes(file);
  return file;
}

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

const sameItems = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((item, index) => item === b[index]);

export function createDocumentFiles({
  startWorker,
  projectColumns,
  afterPaint = nextPaint,
  wordsPerRange = WORDS_PER_RANGE,
  rebuildBudgetMs = REBUILD_BUDGET_MS,
  yieldToPage = nextTask,
  createChannel = () => new MessageChannel() as unknown as { port1: HandOverPort; port2: HandOverPort },
  recycleFromWords = RECYCLE_FROM_WORDS,
  recycleDelayMs = RECYCLE_DELAY_MS,
}: DocumentFilesOptions): DocumentFiles {
  let port: DocumentWorkerPort | null = null;
  /** What the worker's copy holds, by field, as last sent. */
  let sent = new Map<MirroredField, unknown>();
  const pending = new Map<number, Pending>();
  const fingerprints = new Map<number, PendingFingerprint>();
  /** The words of reads whose answer is still to come, rebuilt slice by slice as they arrived. */
  const readWords = new Map<number, unknown[][]>();
  let nextId = 1;
  let queue: Promise<unknown> = Promise.resolve();
  let lastRead: LoadedFile | null = null;
  let recycleTimer: ReturnType<typeof setTimeout> | null = null;

  const stopWorker = (reason: string) => {
    port?.terminate();
    port = null;
    lastRead = null;
    for (const entry of [...pending.values(), ...fingerprints.values()]) entry.reject(new Error(reason));
    pending.clear();
    fingerprints.clear();
    readWords.clear();
  };

  const receive = (message: FromWorker) => {
    if (message.type === "broken") {
      stopWorker(`The document worker failed: ${message.message}`);
      return;
    }
    if (message.type === "words") {
      if (!pending.has(message.id)) return;
      const slices = readWords.get(message.id) ?? [];
      slices.push(fromColumns(message.columns));
      readWords.set(message.id, slices);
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

  const start = (): DocumentWorkerPort => {
    const started = startWorker();
    started.onmessage = (event) => receive(event.data);
    started.onerror = (event) => {
      if (started === port) stopWorker(`The document worker stopped: ${event.message ?? "unknown error"}`);
    };
    return started;
  };

  const worker = (): DocumentWorkerPort => {
    if (port) return port;
    port = start();
    sent = new Map();
    return port;
  };

  /** Runs tasks one at a time, in the order asked. */
  function exclusive<T>(task: () => Promise<T>): Promise<T> {
    const run = queue.then(task, task);
    queue = run.catch(() => undefined);
    return run;
  }

  const post = (target: DocumentWorkerPort, message: ToWorker, transfer: Transferable[] = []) => {
    if (target !== port) throw new Error("The document worker stopped");
    target.postMessage(message, transfer);
  };

  const request = (
    target: DocumentWorkerPort,
    message: ToWorker & { id: number },
    transfer?: Transferable[],
  ) =>
    new Promise<string | ReadFile | null>((resolve, reject) => {
      pending.set(message.id, { resolve, reject });
      post(target, message, transfer);
    });

  /** Replaces the worker by a fresh one holding the same copy (see RECYCLE_FROM_WORDS). */
  const recycle = () =>
    exclusive(async () => {
      const old = port;
      if (!old) return;
      const channel = createChannel();
      post(old, { type: "handOver", port: channel.port1 }, [channel.port1 as unknown as Transferable]);
      const fresh = start();
      port = fresh;
      try {
        await request(fresh, { type: "takeOver", id: nextId++, port: channel.port2 }, [
          channel.port2 as unknown as Transferable,
        ]);
      } catch {
        // The failure stopped the worker; the next request starts one with the whole document.
      } finally {
        old.terminate();
      }
    });

  /** Replaces the worker once it has been idle a while, after requests on a long document. */
  const recycleAfter = (wordCount: number) => {
    if (recycleTimer !== null) clearTimeout(recycleTimer);
    recycleTimer = null;
    if (wordCount < recycleFromWords) return;
    recycleTimer = setTimeout(() => {
      recycleTimer = null;
      void recycle();
    }, recycleDelayMs);
  };

  const sendChange = async (target: DocumentWorkerPort, field: MirroredField, change: ListChange) => {
    for (const [index, part] of splitChange(change, MAX_RECORDS_PER_MESSAGE).entries()) {
      if (index > 0) await yieldToPage();
      post(target, { type: "change", field, change: part });
    }
  };

  /** Brings the worker's copy up to `document`: what changed by identity since the last time. */
  const sync = async (target: DocumentWorkerPort, document: DocumentSource) => {
    for (const field of MIRRORED_FIELDS) {
      const next = document[field];
      const previous = sent.get(field);
      if (sent.has(field) && previous === next) continue;
      // Until the field is wholly sent, nothing is known about the worker's copy of it.
      sent.delete(field);
      if (Array.isArray(next)) {
        if (!Array.isArray(previous)) post(target, { type: "set", field, value: [] });
        const change = listChange(Array.isArray(previous) ? previous : [], next);
        if (change) await sendChange(target, field, change);
      } else {
        post(target, { type: "set", field, value: next });
      }
      sent.set(field, next);
    }
  };

  const synced = <T>(document: DocumentSource, ask: (target: DocumentWorkerPort, id: number) => Promise<T>) =>
    exclusive(async () => {
      const target = worker();
      await sync(target, document);
      return ask(target, nextId++);
    });

  /** The fingerprint the worker sends after the read `id` of a project file. */
  const fingerprintOf = (id: number): Promise<string> => {
    const unsavedWork = new Promise<string>((resolve, reject) => fingerprints.set(id, { resolve, reject }));
    // Whoever loads the file waits for it; a read that fails or is not loaded leaves it unasked.
    unsavedWork.catch(() => undefined);
    return unsavedWork;
  };

  /** Reads a file through the worker; `withFingerprint` for a project file, whose fingerprint follows. */
  const readThroughWorker = async (
    message: (id: number) => ToWorker & { id: number },
    withFingerprint: boolean,
  ): Promise<LoadedFile | null> => {
    const target = worker();
    const id = nextId++;
    const unsavedWork = withFingerprint ? fingerprintOf(id) : Promise.resolve(null);
    let loaded: LoadedFile | null = null;
    try {
      const value = await request(target, message(id));
      if (value !== null && typeof value !== "string")
        loaded = { file: wholeFile(value, readWords.get(id)), unsavedWork, readId: id };
    } finally {
      readWords.delete(id);
      // Nothing was read: no fingerprint is coming.
      if (loaded === null) fingerprints.delete(id);
    }
    if (loaded !== null) lastRead = loaded;
    return loaded;
  };

  /**
   * A project whose transcript the host sends as columns is rebuilt here, straight from
   * the host's answers, and the answers then go on to the worker, which takes them as its
   * copy and sends the fingerprint: the transcript makes no trip through the worker and
   * back. The worker gets it once the window has painted the loaded document, ahead of any
   * later request: its work would otherwise take a processor from that first paint on a
   * machine of two. Null when the host sends no columns, or the file's other members do
   * not parse: the worker then reads the text, and its parser tells what is wrong.
   */
  const readColumns = async (path: string): Promise<LoadedFile | null> => {
    const answer = projectColumns ? await projectColumns(path) : null;
    if (answer === null) return null;
    // The words are rebuilt while the host reads the rest of the file, in tasks of a few
    // ranges; the document is then loaded in a task of its own: the page paints in between.
    const words = readWordColumns(answer.words);
    // Counted before the records are made: millions of them would take the page's memory.
    checkListLength("words", words.length);
    const slices: unknown[][] = [];
    let taskStart = performance.now();
    for (let from = 0; from < words.length; from += wordsPerRange) {
      if (performance.now() - taskStart >= rebuildBudgetMs) {
        await yieldToPage();
        taskStart = performance.now();
      }
      const to = Math.min(words.length, from + wordsPerRange);
      slices.push(fromColumns(words, [], from, to));
    }
    const restAnswer = await answer.rest;
    if (restAnswer === null) return null;
    const rest = readRestColumns(restAnswer);
    let shell: unknown;
    try {
      shell = JSON.parse(rest.shellText);
    } catch {
      return null;
    }
    const file = wholeFile({ file: shell, segments: rest.segments }, slices);
    const target = worker();
    const id = nextId++;
    const loaded: LoadedFile = { file, unsavedWork: fingerprintOf(id), readId: id };
    lastRead = loaded;
    // Queued now, so it comes before anything asked after the read. The records hold no
    // part of the answers any more: they are handed over, not copied. Should the worker stop
    // meanwhile, the fingerprint fails with it.
    exclusive(async () => {
      await afterPaint();
      post(target, { type: "takeColumns", id, words: answer.words, rest: restAnswer }, [
        answer.words,
        restAnswer,
      ]);
    }).catch(() => undefined);
    await yieldToPage();
    return loaded;
  };

  return {
    writeProject: (path, document, savedAt) =>
      synced(document, async (target, id) => {
        try {
          const value = await request(target, { type: "writeProject", id, path, savedAt: savedAt.getTime() });
          return typeof value === "string" ? value : null;
        } finally {
          recycleAfter(document.words.length);
        }
      }),

    writeAutosave: (document, savedAt) =>
      synced(document, async (target, id) => {
        try {
          // The project's name is not a document field: it goes with the message.
          const projectName = document.projectFilePath ? projectNameFromPath(document.projectFilePath) : null;
          await request(target, { type: "writeAutosave", id, savedAt: savedAt.getTime(), projectName });
        } finally {
          recycleAfter(document.words.length);
        }
      }),

    unsavedWork: (document) =>
      synced(document, async (target, id) => {
        try {
          const value = await request(target, { type: "unsavedWork", id });
          return typeof value === "string" ? value : null;
        } finally {
          recycleAfter(document.words.length);
        }
      }),

    readProject: (path) =>
      exclusive(async () => {
        const loaded =
          (await readColumns(path)) ??
          (await readThroughWorker((id) => ({ type: "readProject", id, path }), true));
        if (!loaded) throw new Error(`Failed to read ${path}: the host gave no text`);
        return loaded;
      }),

    readAutosave: () => exclusive(() => readThroughWorker((id) => ({ type: "readAutosave", id }), false)),

    loaded: (readFile, document) =>
      exclusive(async () => {
        // A later read, or a restarted worker, has replaced this one: nothing to take over.
        if (readFile !== lastRead || !port) return;
        lastRead = null;
        const file = isRecord(readFile.file) ? readFile.file : {};
        const lists: ReadList[] = [];
        if (document && Array.isArray(file.words) && sameItems(document.words, file.words))
          lists.push("words");
        if (document && Array.isArray(file.segments) && holdsReadSegments(document.segments, file.segments)) {
          lists.push("segments");
        }
        post(port, { type: "adopt", readId: readFile.readId, lists });
        for (const list of lists) sent.set(list, document?.[list]);
        // The read's text and parse are garbage now, however long the file was.
        recycleAfter(Array.isArray(file.words) ? file.words.length : 0);
      }),

    dispose: () => {
      if (recycleTimer !== null) clearTimeout(recycleTimer);
      stopWorker("The document worker was stopped");
    },
  };
}

// The messages between the window and its document worker. The window keeps the worker's
// copy of the document current by sending what changed (whole values, or list changes),
// then asks for a file to be written or read; every request gets one answer. A file read
// comes back parsed, and a project file's fingerprint follows the answer in a message of
// its own.

import { FIELD_TABLE, type TableField } from "../document/fields";
import type { ListChange } from "./listChanges";

/** The fields the worker copies: every field the project file, the autosave or the unsaved-work text carries. */
export const MIRRORED_FIELDS: readonly TableField[] = (Object.keys(FIELD_TABLE) as TableField[]).filter(
  (field) => {
    const rule = FIELD_TABLE[field];
    return rule.projectFile !== "left out" || rule.autosave === "written" || rule.unsavedWork === "compared";
  },
);

export type MirroredField = TableField;

/** The lists a file read can hand over to the worker's copy once the window has loaded them. */
export type ReadList = "words" | "segments";

/**
 * Records per message. Copying a message costs about 2 µs per record in WebKit on a quiet
 * machine of the kind this runs on (a 50,000-word transcript with its segments, 100,000
 * records, took about 200 ms); 2,000 records stay within a few milliseconds even when the
 * machine is busy.
 */
export const MAX_RECORDS_PER_MESSAGE = 2000;

/** The part of a MessagePort a worker uses to hand its copy to its successor. */
export interface HandOverPort {
  postMessage(data: unknown): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  close(): void;
}

export type ToWorker =
  | { type: "set"; field: MirroredField; value: unknown }
  | { type: "change"; field: MirroredField; change: ListChange }
  /** The lists of the last file read are now the document's (`lists` may be empty: forget the read). */
  | { type: "adopt"; readId: number; lists: ReadList[] }
  | { type: "writeProject"; id: number; path: string; savedAt: number }
  | { type: "writeAutosave"; id: number; savedAt: number; projectName: string | null }
  | { type: "unsavedWork"; id: number }
  | { type: "readProject"; id: number; path: string }
  | { type: "readAutosave"; id: number }
  /** Sends the copy through the port; the worker is about to be stopped. */
  | { type: "handOver"; port: HandOverPort }
  /** Takes the copy from the port before anything else; answered once it has it. */
  | { type: "takeOver"; id: number; port: HandOverPort };

/** A read file, parsed and within the sizes a document may have. */
export interface ReadFile {
  /** The parsed file. A segment's words are the flat list's very records where they equal them. */
  file: unknown;
}

export type FromWorker =
  | { type: "done"; id: number; value: string | ReadFile | null }
  | { type: "failed"; id: number; message: string }
  /** After the answer to a project read: the fingerprint of the file's unsaved-work text. */
  | { type: "fingerprint"; id: number; value: string }
  | { type: "fingerprintFailed"; id: number; message: string }
  /** Handling a message failed outside any request: the copy can no longer be trusted. */
  | { type: "broken"; message: string };

// Undo history of the document. Every change of the store says how history takes it
// (`HistoryIntent`): "record" makes a step of it, "replace" folds it into the last step
// (so one undo takes back both), "ignore" leaves history alone. A change made without an
// intent is recorded as a step of its own. Playback, selection, hover, mark points and
// progress are no document fields and never enter the history, so playing the media does
// not flood it and undo cannot bring back a running transcription.
//
// A step holds the fields its changes touched, as they were before and after, and undo
// and redo set only those. Every change made while an intent's function runs, or while a
// group (a drag) is open, takes that intent, whoever makes it; a nested intent joins the
// outermost one.
//
// The project file's path is no edit: each document (a file opened, loaded or started
// anew: `newDocument`) keeps its own path here, and a step names the documents it goes
// from and to, so undo and redo bring back the path of the document they restore as it is
// now, not as it was when the step was made, and a save needs no step of its own.

import type { StoreApi } from "zustand/vanilla";
import { DOCUMENT_FIELDS, type EditorDocument } from "../document/fields";
import type { EditorFields } from "./editorState";

export const HISTORY_LIMIT = 100;

/** How history takes a change. */
export interface HistoryIntent {
  history: "record" | "replace" | "ignore";
  /** What the user reads for the step (undo labels); a recorded change without one is a single operation's step. */
  label?: string;
  /** The change puts another document in the store: a file opened or loaded, a new project. */
  newDocument?: boolean;
}

/** One open group of changes that will make one undo step. */
export interface HistoryGroup {
  /** Runs the function; its changes join the group. Does nothing once the group has ended. */
  update(change: () => void): void;
  /** Closes the group: its changes are now one step. A second call does nothing. */
  end(): void;
  /** Puts the document back as it was when the group began and records no step. */
  cancel(): void;
}

export interface DocumentHistory {
  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** The label of the step undo would take back: null for a single operation's step. */
  undoLabel(): string | null;
  redoLabel(): string | null;
  /** Runs the function, its changes taken by history as the intent says, and returns its result. */
  change<T>(intent: HistoryIntent, change: () => T): T;
  /** Opens a group that stays open across events (a drag) until it is ended or cancelled. */
  beginGroup(label: string): HistoryGroup;
}

/** The fields a step sets: the document's, less the path, which each document keeps here. */
const STEP_FIELDS = DOCUMENT_FIELDS.filter((field) => field !== "projectFilePath");

type Fields = Partial<EditorDocument>;

interface Step {
  label: string | null;
  before: Fields;
  after: Fields;
  /** The document the step starts from and the one it ends in (they differ for a new document). */
  from: number;
  to: number;
}

/** Folds a change into the step: the first value before it and the latest after. */
function foldChange(step: Pick<Step, "before" | "after">, previous: EditorDocument, next: EditorDocument) {
  for (const field of STEP_FIELDS) {
    if (next[field] === previous[field]) continue;
    if (!(field in step.before)) (step.before as Record<string, unknown>)[field] = previous[field];
    (step.after as Record<string, unknown>)[field] = next[field];
  }
}

interface OpenIntent {
  intent: HistoryIntent;
  /** The document when the intent began. */
  from: number;
  /** The step its changes go into, once one has. */
  step: Step | null;
}

export function attachDocumentHistory<S extends EditorFields>(
  store: StoreApi<S>,
  limit = HISTORY_LIMIT,
): DocumentHistory {
  const past: Step[] = [];
  const future: Step[] = [];
  /** Intents whose functions are running, outermost first; the outermost one decides. */
  const open: OpenIntent[] = [];
  let restoring = false;
  /** The document now in the store, and the path of each document. */
  let current = 0;
  let lastDocument = 0;
  // The store is being made when the history is attached: its first document has no path.
  const paths = new Map<number, string | null>([[0, null]]);

  const record = (step: Step) => {
    if (past.length >= limit) past.shift();
    past.push(step);
    future.length = 0;
  };

  store.subscribe((state, previous) => {
    if (restoring) return;
    if (state.projectFilePath !== previous.projectFilePath) paths.set(current, state.projectFilePath);
    const outer = open[0];
    const history = outer?.intent.history ?? "record";
    // Most changes are playback and selection: they touch no step field.
    if (history === "ignore" || !STEP_FIELDS.some((field) => state[field] !== previous[field])) return;
    let step = outer?.step ?? (history === "replace" ? (past.at(-1) ?? null) : null);
    if (step) {
      foldChange(step, previous, state);
      // The steps undone before it no longer follow from the document.
      if (step === past.at(-1)) future.length = 0;
    } else {
      step = {
        label: outer?.intent.label ?? null,
        before: {},
        after: {},
        from: outer?.from ?? current,
        to: current,
      };
      foldChange(step, previous, state);
      record(step);
    }
    step.to = current;
    if (outer) outer.step = step;
  });

  function restore(fields: Fields, document: number): void {
    const state = store.getState();
    // Indices into a word list of another length would name the wrong words.
    const wordsResized = fields.words !== undefined && fields.words.length !== state.words.length;
    current = document;
    restoring = true;
    try {
      store.setState({
        ...fields,
        projectFilePath: paths.get(document) ?? null,
        ...(wordsResized && { selectedWordIndices: [], hoveredWordIndex: null }),
      } as Partial<S>);
    } finally {
      restoring = false;
    }
  }

  function change<T>(intent: HistoryIntent, run: () => T): T {
    const entry: OpenIntent = { intent, from: current, step: null };
    if (intent.newDocument) {
      lastDocument += 1;
      current = lastDocument;
      paths.set(current, store.getState().projectFilePath);
    }
    open.push(entry);
    try {
      return run();
    } finally {
      open.splice(open.indexOf(entry), 1);
    }
  }

  return {
    undo() {
      const step = past.pop();
      if (!step) return;
      future.push(step);
      restore(step.before, step.from);
    },
    redo() {
      const step = future.pop();
      if (!step) return;
      past.push(step);
      restore(step.after, step.to);
    },
    canUndo: () => past.length > 0,
    canRedo: () => future.length > 0,
    undoLabel: () => past.at(-1)?.label ?? null,
    redoLabel: () => future.at(-1)?.label ?? null,
    change,

    beginGroup(label) {
      // Open across events: every change until it ends takes its intent, whoever makes it.
      const entry: OpenIntent = { intent: { history: "record", label }, from: current, step: null };
      open.push(entry);
      const close = () => {
        const index = open.indexOf(entry);
        if (index >= 0) open.splice(index, 1);
        return index;
      };
      return {
        update(run) {
          if (open.includes(entry)) run();
        },
        end() {
          close();
        },
        cancel() {
          if (close() !== 0 || !entry.step) return;
          // The group's step is the last one unless the limit dropped it.
          if (past.at(-1) === entry.step) past.pop();
          restore(entry.step.before, entry.step.from);
        },
      };
    },
  };
}

// Undo history of the document. A step is recorded whenever a state change touches a
// document field; playback, selection, hover, mark points and progress never enter it,
// so playing the media does not flood the history and undo cannot bring back a running
// transcription. Undo and redo restore the document fields only.
//
// Several changes can make one step: while a group is open (a transaction around a
// function, or a gesture between its begin and end) only the first document change is
// recorded, with the document as it was before the group. Every change made while a
// group is open joins it, whoever makes it: the history holds whole documents, so a
// change left out of the step would be undone with it anyway.
//
// Two kinds of change are not ordinary edits. A replacement (a file opened or loaded, a new
// project) starts another document: each step knows which document it belongs to. An
// amendment (the project file's path after a save) records no step: it is written into the
// current document and into every step of the same document, so undo neither takes it back
// on its own nor pairs that document with a stale path.

import type { StoreApi } from "zustand/vanilla";
import { documentChanged, pickDocument, type EditorDocument } from "../document/fields";
import type { EditorFields } from "./editorState";

export const HISTORY_LIMIT = 100;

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
  /** The label of the step undo would take back: a group's label, null for a single change. */
  undoLabel(): string | null;
  redoLabel(): string | null;
  /** Runs the function as one undo step and returns its result; nested groups join the outer one. */
  transaction<T>(label: string, change: () => T): T;
  /** Opens a group that stays open across events (a drag) until it is ended or cancelled. */
  beginGroup(label: string): HistoryGroup;
  /** Runs a change that replaces the document with another (recorded as one step as usual). */
  replacing<T>(change: () => T): T;
  /** Runs a change that records no step and holds for every step of the current document. */
  amend(change: () => void): void;
}

interface Step {
  label: string | null;
  document: EditorDocument;
  /** Which document the step belongs to: replacements start a new one. */
  lineage: number;
}

interface OpenGroup {
  label: string;
  /** The document before the group's first change; null until it changes something. */
  before: EditorDocument | null;
}

export function attachDocumentHistory<S extends EditorFields>(
  store: StoreApi<S>,
  limit = HISTORY_LIMIT,
): DocumentHistory {
  const past: Step[] = [];
  const future: Step[] = [];
  /** Open groups, outermost first; only the outermost one records. */
  const groups: OpenGroup[] = [];
  let restoring = false;
  let amending = false;
  /** The document now in the store; undo and redo move to their step's. */
  let lineage = 0;
  let lastLineage = 0;

  const record = (step: Step) => {
    if (past.length >= limit) past.shift();
    past.push(step);
    future.length = 0;
  };

  store.subscribe((state, previous) => {
    if (restoring || amending || !documentChanged(state, previous)) return;
    const outer = groups[0];
    if (!outer) {
      record({ label: null, document: pickDocument(previous), lineage });
      return;
    }
    if (outer.before) return;
    outer.before = pickDocument(previous);
    record({ label: outer.label, document: outer.before, lineage });
  });

  function restore(document: EditorDocument): void {
    const current = store.getState();
    // Indices into a word list of another length would name the wrong words.
    const wordsResized = document.words.length !== current.words.length;
    restoring = true;
    try {
      store.setState({
        ...document,
        ...(wordsResized && { selectedWordIndices: [], hoveredWordIndex: null }),
      } as Partial<S>);
    } finally {
      restoring = false;
    }
  }

  const open = (label: string): OpenGroup => {
    const group: OpenGroup = { label, before: null };
    groups.push(group);
    return group;
  };

  const close = (group: OpenGroup): boolean => {
    const index = groups.indexOf(group);
    if (index < 0) return false;
    // Closing an outer group also closes any inner one left open.
    groups.length = index;
    return true;
  };

  return {
    undo() {
      const step = past.pop();
      if (!step) return;
      future.push({ label: step.label, document: pickDocument(store.getState()), lineage });
      restore(step.document);
      lineage = step.lineage;
    },
    redo() {
      const step = future.pop();
      if (!step) return;
      past.push({ label: step.label, document: pickDocument(store.getState()), lineage });
      restore(step.document);
      lineage = step.lineage;
    },
    canUndo: () => past.length > 0,
    canRedo: () => future.length > 0,
    undoLabel: () => past.at(-1)?.label ?? null,
    redoLabel: () => future.at(-1)?.label ?? null,

    transaction(label, change) {
      const group = open(label);
      try {
        return change();
      } finally {
        close(group);
      }
    },

    replacing(change) {
      const result = change();
      lastLineage += 1;
      lineage = lastLineage;
      return result;
    },

    amend(change) {
      const before = pickDocument(store.getState());
      amending = true;
      try {
        change();
      } finally {
        amending = false;
      }
      const after = pickDocument(store.getState());
      const patch = Object.fromEntries(
        Object.entries(after).filter(([key, value]) => value !== before[key as keyof EditorDocument]),
      ) as Partial<EditorDocument>;
      if (Object.keys(patch).length === 0) return;
      for (const steps of [past, future]) {
        steps.forEach((step, index) => {
          if (step.lineage !== lineage) return;
          const document = { ...step.document, ...patch };
          // An open group compares its recorded document by identity when it is cancelled.
          for (const group of groups) if (group.before === step.document) group.before = document;
          steps[index] = { ...step, document };
        });
      }
    },

    beginGroup(label) {
      const group = open(label);
      return {
        update(change) {
          if (groups.includes(group)) change();
        },
        end() {
          close(group);
        },
        cancel() {
          const wasOuter = groups[0] === group;
          if (!close(group) || !wasOuter || !group.before) return;
          // The step recorded for the group is the last one unless the limit dropped it.
          if (past.at(-1)?.document === group.before) past.pop();
          restore(group.before);
        },
      };
    },
  };
}

// What every part of the editor store's operations works with: the state's fields, the
// store's id counters and clock, and the history's one call for how a change is taken.

import type { IdCounters } from "../document/idCounters";
import type { HistoryIntent } from "./documentHistory";
import type { EditorFields } from "./editorState";

export interface OperationContext {
  get(): EditorFields;
  set(fields: Partial<EditorFields>): void;
  ids: IdCounters;
  now(): Date;
  /** Runs the function with its changes taken by the undo history as the intent says. */
  change<T>(intent: HistoryIntent, run: () => T): T;
}

interface Identified {
  id: string;
}

/** The list with the item of that id changed, or the same list when no item has it. */
export function updateById<T extends Identified>(list: T[], id: string, change: (item: T) => T): T[] {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = change(list[index]);
  return next;
}

/** The list without the item of that id, or the same list when no item has it. */
export function withoutId<T extends Identified>(list: T[], id: string): T[] {
  const next = list.filter((item) => item.id !== id);
  return next.length === list.length ? list : next;
}

export const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

// The document text: a compact JSON rendering of the fields whose changes count as
// unsaved work (`unsavedWork: "compared"` in fields.ts; markers, appended clips, music
// and zoom are left out there on purpose). The open document is rendered through the
// project file it would save as, so both sides of the comparison read the same members
// the same way.

import { FIELD_TABLE, UNSAVED_WORK_FIELDS, type EditorDocument } from "./fields";
import { buildProjectDocument, cutFromDeletedRange } from "./projectFile";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The time written into the project rendered for comparison; the text leaves it out. */
const ANY_TIME = new Date(0);

/** A member as read for the text: its value when of the field's kind, else the field's empty value. */
function memberOrInitial(value: unknown, initial: unknown): unknown {
  if (Array.isArray(initial)) return Array.isArray(value) ? value : [];
  if (initial === null) return typeof value === "string" ? value : null;
  return typeof value === typeof initial ? value : initial;
}

/** The unsaved-work members of a project file (or one about to be written), as text. */
function unsavedWorkText(source: Json): string {
  const text: Json = {};
  for (const field of UNSAVED_WORK_FIELDS) {
    text[field] = memberOrInitial(source[field], FIELD_TABLE[field].initial);
  }
  // Older files hold some cuts as `deletedRanges`; loading makes them cut zones.
  if (Array.isArray(source.deletedRanges)) {
    text.cutRanges = [...(text.cutRanges as unknown[]), ...source.deletedRanges.map(cutFromDeletedRange)];
  }
  return JSON.stringify(text);
}

/** The document text of the open document, or null while no media is open. */
export function documentTextOf(document: EditorDocument): string | null {
  if (!document.videoPath) return null;
  return unsavedWorkText({ ...buildProjectDocument(document, ANY_TIME) });
}

/**
 * The document text of a project file as it was read, before any zone was dropped, so a
 * project that lost invalid zones on loading counts as changed.
 */
export function documentTextOfFile(file: unknown): string {
  return unsavedWorkText(isRecord(file) ? file : {});
}

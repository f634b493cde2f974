// The autosave snapshot: the fields fields.ts marks `autosave: "written"`, in its order,
// after the time of the save.

import { AUTOSAVE_FIELDS, type AutosavedViewFields, type EditorDocument } from "./fields";

export type AutosaveSource = EditorDocument & AutosavedViewFields;

/**
 * The autosave text's members, in the order they are written. The project's name, when the
 * document has a project file, follows the save time: the recovery prompt names it (loading
 * the snapshot does not read it).
 */
export function buildAutosaveSnapshot(
  state: AutosaveSource,
  savedAt: Date,
  projectName: string | null = null,
): Record<string, unknown> {
  const snapshot: Record<string, unknown> = { savedAt: savedAt.getTime() };
  if (projectName) snapshot.projectName = projectName;
  for (const field of AUTOSAVE_FIELDS) snapshot[field] = state[field];
  return snapshot;
}

/** A document without words and without zones holds nothing worth recovering. */
export function hasAutosaveContent(document: EditorDocument): boolean {
  return (
    document.words.length > 0 ||
    document.cutRanges.length > 0 ||
    document.muteRanges.length > 0 ||
    document.gainRanges.length > 0 ||
    document.speedRanges.length > 0
  );
}

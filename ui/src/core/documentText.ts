// The document text: a compact JSON rendering of the parts of the document whose changes
// count as unsaved work. Markers, appended clips, music and zoom are left out on purpose,
// so changing only those never asks the user to save. The open document is rendered
// through the project file it would save as, so both sides of the comparison read the
// same members the same way.

import type { EditorDocument } from "./store/editorState";
import { buildProjectDocument, cutFromDeletedRange } from "./store/projectDocument";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const listOrEmpty = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** The time written into the project rendered for comparison; the text leaves it out. */
const ANY_TIME = new Date(0);

/** The unsaved-work members of a project file (or one about to be written), as text. */
function unsavedWorkText(source: Json): string {
  return JSON.stringify({
    videoPath: source.videoPath,
    exportedAudioPath: typeof source.exportedAudioPath === "string" ? source.exportedAudioPath : null,
    words: listOrEmpty(source.words),
    segments: listOrEmpty(source.segments),
    cutRanges: [
      ...listOrEmpty(source.cutRanges),
      ...listOrEmpty(source.deletedRanges).map(cutFromDeletedRange),
    ],
    muteRanges: listOrEmpty(source.muteRanges),
    gainRanges: listOrEmpty(source.gainRanges),
    speedRanges: listOrEmpty(source.speedRanges),
    globalGainDb: typeof source.globalGainDb === "number" ? source.globalGainDb : 0,
    silenceTrimGroups: listOrEmpty(source.silenceTrimGroups),
    transcriptionModel: typeof source.transcriptionModel === "string" ? source.transcriptionModel : null,
    language: typeof source.language === "string" ? source.language : "",
  });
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

// The document text: a compact JSON rendering of the parts of the document whose changes
// count as unsaved work. Markers, appended clips, music and zoom are left out on purpose,
// so changing only those never asks the user to save.

import type { EditorDocument } from "./store/editorState";
import { withoutGlobalStartIndices } from "./store/transcriptLists";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const listOrEmpty = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** The document text of the open document, or null while no media is open. */
export function documentTextOf(document: EditorDocument): string | null {
  if (document.videoPath === null) return null;
  return JSON.stringify({
    videoPath: document.videoPath,
    exportedAudioPath: document.exportedAudioPath,
    words: document.words,
    segments: withoutGlobalStartIndices(document.segments),
    cutRanges: document.cutRanges,
    muteRanges: document.muteRanges,
    gainRanges: document.gainRanges,
    speedRanges: document.speedRanges,
    globalGainDb: document.globalGainDb,
    silenceTrimGroups: document.silenceTrimGroups,
    transcriptionModel: document.transcriptionModel,
    language: document.language,
  });
}

/**
 * The document text of a project file as it was read, before any zone was dropped, so a
 * project that lost invalid zones on loading counts as changed.
 */
export function documentTextOfFile(file: unknown): string {
  const source = isRecord(file) ? file : {};
  const olderCuts = listOrEmpty(source.deletedRanges).map((range) =>
    isRecord(range) ? { id: range.id, start: range.start, end: range.end } : range,
  );
  return JSON.stringify({
    videoPath: source.videoPath,
    exportedAudioPath: typeof source.exportedAudioPath === "string" ? source.exportedAudioPath : null,
    words: listOrEmpty(source.words),
    segments: listOrEmpty(source.segments),
    cutRanges: [...listOrEmpty(source.cutRanges), ...olderCuts],
    muteRanges: listOrEmpty(source.muteRanges),
    gainRanges: listOrEmpty(source.gainRanges),
    speedRanges: listOrEmpty(source.speedRanges),
    globalGainDb: typeof source.globalGainDb === "number" ? source.globalGainDb : 0,
    silenceTrimGroups: listOrEmpty(source.silenceTrimGroups),
    transcriptionModel: typeof source.transcriptionModel === "string" ? source.transcriptionModel : null,
    language: typeof source.language === "string" ? source.language : "",
  });
}

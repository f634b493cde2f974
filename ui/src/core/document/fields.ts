// The document's fields in one table: the value each has in an empty document, whether
// undo records it, and how each of the three texts made from the document carries it:
// the project file (.qprj), the autosave snapshot and the unsaved-work text (the text
// compared with the saved baseline). Where they differ on purpose, the row says why.
// The builders in this folder read the table; nothing else lists the fields.

import type {
  AdditionalClip,
  BackgroundMusic,
  CutRange,
  GainRange,
  MuteRange,
  Segment,
  SilenceTrimGroup,
  SpeedRange,
  TimelineMarker,
  Word,
  ZoomConfig,
} from "../documentTypes";

export interface EditorDocument {
  projectFilePath: string | null;
  videoPath: string | null;
  videoUrl: string | null;
  exportedAudioPath: string | null;
  words: Word[];
  segments: Segment[];
  cutRanges: CutRange[];
  muteRanges: MuteRange[];
  gainRanges: GainRange[];
  speedRanges: SpeedRange[];
  globalGainDb: number;
  silenceTrimGroups: SilenceTrimGroup[];
  transcriptionModel: string | null;
  language: string;
  timelineMarkers: TimelineMarker[];
  zoomConfig: ZoomConfig;
  additionalClips: AdditionalClip[];
  backgroundMusic: BackgroundMusic | null;
}

/** View-state fields the autosave keeps although they are not part of the document. */
export interface AutosavedViewFields {
  markInTime: number | null;
  markOutTime: number | null;
}

export type TableField = keyof EditorDocument | keyof AutosavedViewFields;

export interface FieldRule {
  /** The value in an empty document; also what a text without the member reads as. */
  initial: unknown;
  /** Recorded and restored by undo: true for the document, false for view state. */
  undo: boolean;
  projectFile: "written" | "written when set" | "written without segment start indices" | "left out";
  autosave: "written" | "left out";
  unsavedWork: "compared" | "left out";
  /** Why the field is left out of one of the texts, or written differently. */
  why?: string;
}

export const INITIAL_ZOOM_CONFIG: ZoomConfig = Object.freeze({
  enabled: false,
  zoomFactor: 1,
  panX: 0,
  panY: 0,
});

const everywhere = {
  undo: true,
  projectFile: "written",
  autosave: "written",
  unsavedWork: "compared",
} as const;
const emptyList = Object.freeze([]) as unknown as unknown[];

/**
 * The table. Its order is the order of the autosave snapshot's and the unsaved-work
 * text's members; the project file has its own order (PROJECT_FILE_MEMBERS).
 */
export const FIELD_TABLE: Readonly<Record<TableField, FieldRule>> = {
  projectFilePath: {
    initial: null,
    undo: true,
    projectFile: "left out",
    autosave: "left out",
    unsavedWork: "left out",
    why: "The file's own path: known to whoever reads the file. Undo keeps it with the document it names.",
  },
  videoPath: { ...everywhere, initial: null },
  videoUrl: {
    initial: null,
    undo: true,
    projectFile: "left out",
    autosave: "left out",
    unsavedWork: "left out",
    why: "Made from the media path and the service's address when a document is loaded.",
  },
  exportedAudioPath: {
    ...everywhere,
    initial: null,
    projectFile: "written when set",
    autosave: "left out",
    why: "The autosave keeps what a recovery needs to go on editing; an exported file is found again by exporting.",
  },
  words: { ...everywhere, initial: emptyList },
  segments: {
    ...everywhere,
    initial: emptyList,
    projectFile: "written without segment start indices",
    why: "Files hold segments as recorded; the start indices are computed again on loading. The autosave keeps them.",
  },
  cutRanges: { ...everywhere, initial: emptyList },
  muteRanges: { ...everywhere, initial: emptyList },
  gainRanges: { ...everywhere, initial: emptyList },
  speedRanges: { ...everywhere, initial: emptyList },
  globalGainDb: { ...everywhere, initial: 0 },
  silenceTrimGroups: { ...everywhere, initial: emptyList },
  transcriptionModel: {
    ...everywhere,
    initial: null,
    projectFile: "written when set",
    why: "The project file leaves out a model never set; the autosave writes null.",
  },
  language: { ...everywhere, initial: "" },
  markInTime: {
    initial: null,
    undo: false,
    projectFile: "left out",
    autosave: "written",
    unsavedWork: "left out",
    why: "View state, not the document: only a recovered session gets its mark points back.",
  },
  markOutTime: {
    initial: null,
    undo: false,
    projectFile: "left out",
    autosave: "written",
    unsavedWork: "left out",
    why: "As markInTime.",
  },
  timelineMarkers: {
    ...everywhere,
    initial: emptyList,
    unsavedWork: "left out",
    why: "Adding or moving markers alone never asks the user to save.",
  },
  zoomConfig: {
    ...everywhere,
    initial: INITIAL_ZOOM_CONFIG,
    autosave: "left out",
    unsavedWork: "left out",
    why: "A viewing choice: not worth a save prompt, and a recovery starts from the default.",
  },
  additionalClips: {
    ...everywhere,
    initial: emptyList,
    autosave: "left out",
    unsavedWork: "left out",
    why: "Export choices kept with the project only; a recovery starts without them.",
  },
  backgroundMusic: {
    ...everywhere,
    initial: null,
    projectFile: "written when set",
    autosave: "left out",
    unsavedWork: "left out",
    why: "As additionalClips; the project file leaves out music never chosen.",
  },
};

const fieldsWhere = (test: (rule: FieldRule) => boolean) =>
  (Object.keys(FIELD_TABLE) as TableField[]).filter((field) => test(FIELD_TABLE[field]));

/** The document fields: what undo records and restores. */
export const DOCUMENT_FIELDS = fieldsWhere((rule) => rule.undo) as ReadonlyArray<keyof EditorDocument>;

export const AUTOSAVE_FIELDS: readonly TableField[] = fieldsWhere((rule) => rule.autosave === "written");

export const UNSAVED_WORK_FIELDS = fieldsWhere((rule) => rule.unsavedWork === "compared") as ReadonlyArray<
  keyof EditorDocument
>;

/** The project file's members in the order they are written: table fields and the file's own. */
export const PROJECT_FILE_MEMBERS = [
  "version",
  "videoPath",
  "exportedAudioPath",
  "transcriptionModel",
  "words",
  "segments",
  "cutRanges",
  "muteRanges",
  "gainRanges",
  "speedRanges",
  "globalGainDb",
  "silenceTrimGroups",
  "timelineMarkers",
  "language",
  "createdAt",
  "modifiedAt",
  "zoomConfig",
  "additionalClips",
  "backgroundMusic",
] as const;

/** An empty document, with fresh lists so no two documents share one. */
export function initialDocument(): EditorDocument {
  const document = {} as Record<keyof EditorDocument, unknown>;
  for (const field of DOCUMENT_FIELDS) {
    const { initial } = FIELD_TABLE[field];
    document[field] = Array.isArray(initial) ? [] : initial;
  }
  return document as EditorDocument;
}

export function pickDocument(fields: EditorDocument): EditorDocument {
  const document = {} as Record<keyof EditorDocument, unknown>;
  for (const key of DOCUMENT_FIELDS) document[key] = fields[key];
  return document as EditorDocument;
}

export function documentChanged(next: EditorDocument, previous: EditorDocument): boolean {
  return DOCUMENT_FIELDS.some((key) => next[key] !== previous[key]);
}

// The project file: building it from the editor's document (which members, in which
// order and how: fields.ts) and reading one back.

import type {
  AdditionalClip,
  BackgroundMusic,
  CutRange,
  GainRange,
  MuteRange,
  SegmentRecord,
  SilenceTrimGroup,
  SpeedRange,
  TimelineMarker,
  Word,
  ZoomConfig,
} from "../documentTypes";
import { clamp, isValidStoredZone, MAX_GLOBAL_GAIN_DB, MIN_GLOBAL_GAIN_DB } from "../editDecisions/zoneRules";
import { FIELD_TABLE, INITIAL_ZOOM_CONFIG, PROJECT_FILE_MEMBERS, type EditorDocument } from "./fields";
import type { IdCounters, ItemIdPrefix } from "./idCounters";
import { withGlobalStartIndices, withoutGlobalStartIndices } from "./transcriptLists";

export const PROJECT_VERSION = 1;
export const DEFAULT_MARKER_LABEL = "Marker";
export const DEFAULT_MARKER_COLOR = "#6366f1";

/** The JSON object of a project file, members in the order they are written. */
export interface ProjectDocument {
  version: number;
  videoPath: string;
  exportedAudioPath?: string;
  transcriptionModel?: string;
  words: Word[];
  segments: SegmentRecord[];
  cutRanges: CutRange[];
  muteRanges: MuteRange[];
  gainRanges: GainRange[];
  speedRanges: SpeedRange[];
  globalGainDb: number;
  silenceTrimGroups: SilenceTrimGroup[];
  timelineMarkers: TimelineMarker[];
  language: string;
  createdAt: string;
  modifiedAt: string;
  zoomConfig: ZoomConfig;
  additionalClips: AdditionalClip[];
  backgroundMusic?: BackgroundMusic;
}

/** The project file of the document, saved at that time. Raises "No video loaded" without media. */
export function buildProjectDocument(document: EditorDocument, savedAt: Date): ProjectDocument {
  if (!document.videoPath) throw new Error("No video loaded");
  const time = savedAt.toISOString();
  const own: Record<string, unknown> = { version: PROJECT_VERSION, createdAt: time, modifiedAt: time };
  const project: Record<string, unknown> = {};
  for (const member of PROJECT_FILE_MEMBERS) {
    if (member in own) {
      project[member] = own[member];
      continue;
    }
    const field = member as keyof EditorDocument;
    const value = document[field];
    switch (FIELD_TABLE[field].projectFile) {
      case "written":
        project[member] = value;
        break;
      case "written when set":
        if (value !== null) project[member] = value;
        break;
      case "written without segment start indices":
        project[member] = withoutGlobalStartIndices(value as EditorDocument["segments"]);
        break;
    }
  }
  return project as unknown as ProjectDocument;
}

/** The document fields a project file provides; the caller supplies the rest. */
export type LoadedDocument = Omit<EditorDocument, "projectFilePath" | "videoUrl">;

export interface ParsedProject {
  document: LoadedDocument;
  /** Zones left out because their bounds (or gain or speed) were unusable. */
  droppedZones: number;
}

export interface ParseIds extends IdCounters {
  newClipId(): string;
}

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);
const isWord = (value: unknown): value is Word =>
  isRecord(value) &&
  typeof value.word === "string" &&
  isFiniteNumber(value.start) &&
  isFiniteNumber(value.end);

function invalid(detail: string): never {
  throw new Error(`Invalid project file: ${detail}`);
}

/** A member that must be a list when present; absent (or null) gives an empty list. */
function listMember(source: Json, key: string): unknown[] {
  const value = source[key];
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) invalid(`${key} is not a list`);
  return value;
}

function optionalText(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

const TRIM_SETTINGS = ["minSilenceMs", "silenceDb", "preBufferMs", "postBufferMs"] as const;

function isSilenceTrimGroup(value: unknown): value is SilenceTrimGroup {
  if (!isRecord(value) || typeof value.id !== "string") return false;
  const { settings, sourceRanges } = value;
  return (
    isRecord(settings) &&
    TRIM_SETTINGS.every((name) => isFiniteNumber(settings[name])) &&
    Array.isArray(sourceRanges) &&
    sourceRanges.every((pause) => isRecord(pause) && isFiniteNumber(pause.start) && isFiniteNumber(pause.end))
  );
}

/** The file's zoom window; a member of the wrong type takes its initial value. */
function zoomConfigOf(zoom: Json): ZoomConfig {
  const number = (key: "zoomFactor" | "panX" | "panY") =>
    isFiniteNumber(zoom[key]) ? (zoom[key] as number) : INITIAL_ZOOM_CONFIG[key];
  return {
    ...zoom,
    enabled: typeof zoom.enabled === "boolean" ? zoom.enabled : INITIAL_ZOOM_CONFIG.enabled,
    zoomFactor: number("zoomFactor"),
    panX: number("panX"),
    panY: number("panY"),
  };
}

/** An entry of the older files' `deletedRanges` as a cut zone (not yet checked). */
export function cutFromDeletedRange(range: unknown): unknown {
  return isRecord(range) ? { id: range.id, start: range.start, end: range.end } : range;
}

/**
 * Reads a parsed project file (or autosave snapshot). Zones that fail the validity test
 * are dropped and counted; the file's order and overlaps are kept. A file whose shape
 * cannot make a document (no media path, a transcript that is not a list of words)
 * raises an error and nothing is taken from it. Items without a usable id, or repeating
 * one, get a fresh id so ids stay unique.
 */
export function parseProjectDocument(raw: unknown, ids: ParseIds): ParsedProject {
  if (!isRecord(raw)) invalid("not a JSON object");
  if (typeof raw.videoPath !== "string" || raw.videoPath === "") invalid("videoPath is missing");

  const words = listMember(raw, "words");
  if (!words.every(isWord)) invalid("words holds an entry that is not a word");
  const segments = listMember(raw, "segments");
  // A segment's words are mostly the flat list's very records, in order: those are checked.
  let next = 0;
  const isListedWord = (word: unknown) => word === words[next++] || isWord(word);
  if (!segments.every((s) => isRecord(s) && Array.isArray(s.words) && s.words.every(isListedWord))) {
    invalid("segments holds an entry that is not a segment");
  }

  let droppedZones = 0;
  const validZones = (entries: unknown[], extraCheck: (zone: Json) => boolean = () => true): Json[] =>
    entries.filter((zone): zone is Json => {
      const valid = isRecord(zone) && isValidStoredZone(zone.start, zone.end) && extraCheck(zone);
      if (!valid) droppedZones++;
      return valid;
    });

  const olderCuts = listMember(raw, "deletedRanges").map(cutFromDeletedRange);
  const cutRanges = validZones([...listMember(raw, "cutRanges"), ...olderCuts]);
  const muteRanges = validZones(listMember(raw, "muteRanges"));
  const gainRanges = validZones(listMember(raw, "gainRanges"), (zone) => isFiniteNumber(zone.gainDb));
  const speedRanges = validZones(
    listMember(raw, "speedRanges"),
    (zone) => isFiniteNumber(zone.speed) && zone.speed > 0,
  );

  const timelineMarkers = listMember(raw, "timelineMarkers")
    .filter((marker): marker is Json => isRecord(marker) && isFiniteNumber(marker.time))
    .map((marker) => ({
      ...marker,
      time: marker.time as number,
      label: typeof marker.label === "string" && marker.label !== "" ? marker.label : DEFAULT_MARKER_LABEL,
      color: typeof marker.color === "string" && marker.color !== "" ? marker.color : DEFAULT_MARKER_COLOR,
    }))
    .sort((a, b) => a.time - b.time);

  // A group the silence panel could not show or re-apply (no settings, no pauses) is left out.
  const silenceTrimGroups = listMember(raw, "silenceTrimGroups").filter(isSilenceTrimGroup);

  ids.reserveIdsOf({
    cutRanges: cutRanges as unknown as CutRange[],
    muteRanges: muteRanges as unknown as MuteRange[],
    gainRanges: gainRanges as unknown as GainRange[],
    speedRanges: speedRanges as unknown as SpeedRange[],
    timelineMarkers: timelineMarkers as unknown as TimelineMarker[],
    silenceTrimGroups,
  });
  const withUniqueIds = <T>(items: Json[], prefix: ItemIdPrefix): T[] => {
    const seen = new Set<string>();
    return items.map((item) => {
      const usable = typeof item.id === "string" && item.id !== "" && !seen.has(item.id);
      const id = usable ? (item.id as string) : ids.nextItemId(prefix);
      seen.add(id);
      return (usable ? item : { ...item, id }) as T;
    });
  };

  const additionalClips = listMember(raw, "additionalClips")
    .filter((clip): clip is Json => isRecord(clip) && typeof clip.path === "string" && clip.path !== "")
    .map((clip) => ({
      ...clip,
      id: typeof clip.id === "string" && clip.id !== "" ? clip.id : ids.newClipId(),
      label: typeof clip.label === "string" ? clip.label : "",
    })) as AdditionalClip[];

  const music = raw.backgroundMusic;
  const zoom = raw.zoomConfig;
  const document: LoadedDocument = {
    videoPath: raw.videoPath,
    exportedAudioPath: optionalText(raw.exportedAudioPath),
    words: words as Word[],
    segments: withGlobalStartIndices(segments as SegmentRecord[]),
    cutRanges: withUniqueIds<CutRange>(cutRanges, "cut_"),
    muteRanges: withUniqueIds<MuteRange>(muteRanges, "mute_"),
    gainRanges: withUniqueIds<GainRange>(gainRanges, "gain_"),
    speedRanges: withUniqueIds<SpeedRange>(speedRanges, "speed_"),
    globalGainDb: isFiniteNumber(raw.globalGainDb)
      ? clamp(raw.globalGainDb, MIN_GLOBAL_GAIN_DB, MAX_GLOBAL_GAIN_DB)
      : 0,
    silenceTrimGroups,
    timelineMarkers: withUniqueIds<TimelineMarker>(timelineMarkers, "marker_"),
    transcriptionModel: optionalText(raw.transcriptionModel),
    language: typeof raw.language === "string" ? raw.language : "",
    zoomConfig: isRecord(zoom) ? zoomConfigOf(zoom) : INITIAL_ZOOM_CONFIG,
    additionalClips,
    backgroundMusic:
      isRecord(music) && typeof music.path === "string" && music.path !== ""
        ? (music as unknown as BackgroundMusic)
        : null,
  };
  return { document, droppedZones };
}

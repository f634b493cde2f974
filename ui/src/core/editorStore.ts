// The editor's single store: the document being edited, the playback, selection and
// progress state around it, and every operation that changes them. Operations never
// change a list or record in place, so views detect change by identity and earlier
// states stay intact for the undo history. Invalid input is refused silently.

import { createStore, type StoreApi } from "zustand/vanilla";
import type {
  AdditionalClip,
  BackgroundMusic,
  Chapter,
  KeepSegment,
  PauseRange,
  SilenceTrimGroup,
  SilenceTrimSettings,
  TimelineMarker,
  TranscriptionResult,
  Word,
  ZoomConfig,
} from "./documentTypes";
import {
  clamp,
  clampSpeed,
  computeTrimCuts,
  getChapters,
  getKeepSegments,
  getWordAtTime,
  indicesNamingWords,
  isWithinZoneBounds,
  MAX_GLOBAL_GAIN_DB,
  MIN_GLOBAL_GAIN_DB,
  selectionSpan,
} from "./editDecisions";
import { attachDocumentHistory, type HistoryGroup } from "./store/documentHistory";
import { pickDocument } from "./document/fields";
import { createIdCounters, type ItemIdPrefix } from "./document/idCounters";
import { initialFields, mediaUrlFor, type EditorFields } from "./store/editorState";
import {
  buildProjectDocument,
  DEFAULT_MARKER_COLOR,
  DEFAULT_MARKER_LABEL,
  parseProjectDocument,
  type ProjectDocument,
} from "./document/projectFile";
import {
  clampPreviewPadding,
  readZonePreviewPadding,
  writeItem,
  ZONE_PREVIEW_PADDING_KEY,
  type SettingsStore,
} from "./store/settingsStore";
import { replaceWordText, segmentsBySpeaker, withGlobalStartIndices } from "./document/transcriptLists";
import { warnAssertion } from "./assertions";
import { fileNameOf } from "./projectPaths";

export type { EditorDocument, EditorFields, EditorViewState } from "./store/editorState";
export type { HistoryGroup } from "./store/documentHistory";
export type { ProjectDocument } from "./document/projectFile";

export interface ApplySilenceTrimRequest {
  groupId?: string | null;
  sourceRanges: PauseRange[];
  settings: SilenceTrimSettings;
}

export interface ApplySilenceTrimResult {
  groupId: string;
  appliedCount: number;
}

export interface LoadProjectOptions {
  /**
   * The project file the document comes from, set in the same state change as the
   * document so one undo step takes back both. Absent: the current path stays.
   */
  projectFilePath?: string | null;
}

export interface EditorOperations {
  setBackendUrl(url: string): void;
  /** Kept through New Project, Open File and Load Project: it lasts as long as the launch. */
  setServiceSecret(secret: string): void;
  /** The file the document was saved to: no undo step; holds for this document's whole history. */
  setProjectFilePath(path: string | null): void;
  setExportedAudioPath(path: string | null): void;
  setCurrentTime(seconds: number): void;
  setDuration(seconds: number): void;
  setIsPlaying(playing: boolean): void;
  setSelectedWordIndices(indices: number[]): void;
  setHoveredWordIndex(index: number | null): void;
  setTranscriptionModel(name: string | null): void;
  setMarkInTime(seconds: number | null): void;
  setMarkOutTime(seconds: number | null): void;
  clearMarkRange(): void;
  /** Ending a transcription (false) also clears its note. */
  setTranscribing(transcribing: boolean, progress?: number | null, status?: string): void;
  setTranscriptionNote(note: string): void;
  setExporting(exporting: boolean, progress?: number): void;
  setZonePreviewPaddingSeconds(seconds: number): void;
  setGlobalGainDb(db: number): void;

  loadVideo(path: string): void;
  setTranscription(result: TranscriptionResult): void;
  reset(): void;
  saveProject(): ProjectDocument;
  loadProject(document: unknown, options?: LoadProjectOptions): number;

  updateWordText(index: number, text: string): void;
  replaceWordRange(startIndex: number, endIndex: number, newWords: Word[]): void;
  deleteWordRange(startIndex: number, endIndex: number): void;
  deleteSelectedWords(): void;

  addCutRange(start: number, end: number, trimGroupId?: string): void;
  addMuteRange(start: number, end: number): void;
  addGainRange(start: number, end: number, gainDb: number): void;
  addSpeedRange(start: number, end: number, speed: number): void;
  updateCutRange(id: string, start: number, end: number): void;
  updateMuteRange(id: string, start: number, end: number): void;
  updateGainRangeBounds(id: string, start: number, end: number): void;
  updateSpeedRangeBounds(id: string, start: number, end: number): void;
  updateGainRange(id: string, gainDb: number): void;
  updateSpeedRange(id: string, speed: number): void;
  removeCutRange(id: string): void;
  removeMuteRange(id: string): void;
  removeGainRange(id: string): void;
  removeSpeedRange(id: string): void;

  applySilenceTrimGroup(request: ApplySilenceTrimRequest): ApplySilenceTrimResult;
  removeSilenceTrimGroup(groupId: string): void;

  addTimelineMarker(time: number, label?: string, color?: string): void;
  updateTimelineMarker(id: string, changes: Partial<TimelineMarker>): void;
  removeTimelineMarker(id: string): void;
  getChapters(): Chapter[];

  /** The kept stretches (`editDecisions/keepSegments`), worked out again only when the words, the cuts or the duration change. */
  getKeepSegments(): readonly KeepSegment[];
  getWordAtTime(seconds: number): number;

  setZoomConfig(changes: Partial<ZoomConfig>): void;
  addAdditionalClip(path: string, label?: string): void;
  removeAdditionalClip(id: string): void;
  reorderAdditionalClip(id: string, delta: number): void;
  /** Moves the clip to position `to` (from 0), shifting the clips between; one undo step. */
  moveAdditionalClip(id: string, to: number): void;
  setBackgroundMusic(music: BackgroundMusic | null): void;
  updateBackgroundMusic(changes: Partial<BackgroundMusic>): void;

  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** The label of the step undo would take back, or null for a single operation's step. */
  undoLabel(): string | null;
  redoLabel(): string | null;
  /**
   * Runs `change` (which calls operations of this store) as one undo step, labelled for
   * the user, and returns its result. Nested transactions join the outer one.
   */
  transaction<T>(label: string, change: () => T): T;
  /**
   * Opens one undo step that lasts across events, for a drag: every change until `end()`
   * joins it; `cancel()` puts the document back as it was at the start.
   */
  beginGesture(label: string): HistoryGroup;
}

export type EditorState = EditorFields & EditorOperations;
export type EditorStore = StoreApi<EditorState>;

export interface EditorStoreOptions {
  /** Where the zone preview padding is kept (the web view's settings in the app). */
  settings: SettingsStore;
  now?: () => Date;
}

interface Identified {
  id: string;
}

/** The list with the item of that id changed, or the same list when no item has it. */
function updateById<T extends Identified>(list: T[], id: string, change: (item: T) => T): T[] {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = change(list[index]);
  return next;
}

function withoutId<T extends Identified>(list: T[], id: string): T[] {
  const next = list.filter((item) => item.id !== id);
  return next.length === list.length ? list : next;
}

const byTime = (a: TimelineMarker, b: TimelineMarker) => a.time - b.time;

const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export function createEditorStore(options: EditorStoreOptions): EditorStore {
  const { settings } = options;
  const now = options.now ?? (() => new Date());
  const ids = createIdCounters();
  let history: ReturnType<typeof attachDocumentHistory> | null = null;
  const replacing = (change: () => void) => (history ? history.replacing(change) : change());
  const amend = (change: () => void) => (history ? history.amend(change) : change());

  const newClipId = (existing: readonly AdditionalClip[] = []): string => {
    for (;;) {
      const random = Math.random().toString(36).slice(2, 6);
      const id = `clip_${now().getTime()}_${random}`;
      if (!existing.some((clip) => clip.id === id)) return id;
    }
  };

  // The player reads the keep segments on every displayed frame; the inputs are never
  // mutated, so the last list stays right while they are the same objects.
  let keepSegments: {
    words: EditorState["words"];
    cuts: EditorState["cutRanges"];
    duration: number;
    segments: readonly KeepSegment[];
  } | null = null;

  const store = createStore<EditorState>()((set, get) => {
    const addZone = <K extends "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges">(
      key: K,
      prefix: ItemIdPrefix,
      start: number,
      end: number,
      fields: Omit<EditorState[K][number], "id" | "start" | "end">,
    ) => {
      const state = get();
      if (!isWithinZoneBounds(start, end, state.duration)) return;
      const zone = { id: ids.nextItemId(prefix), start, end, ...fields };
      set({ [key]: [...state[key], zone] } as Partial<EditorState>);
    };

    const changeList = <K extends "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges">(
      key: K,
      next: (list: EditorState[K]) => EditorState[K],
    ) => {
      const list = get()[key];
      const changed = next(list);
      if (changed !== list) set({ [key]: changed } as Partial<EditorState>);
    };

    const updateBounds =
      (key: "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges") =>
      (id: string, start: number, end: number) =>
        changeList(
          key,
          (list) => updateById(list as Identified[], id, (z) => ({ ...z, start, end })) as never,
        );

    const removeZone = (key: "cutRanges" | "muteRanges" | "gainRanges" | "speedRanges") => (id: string) =>
      changeList(key, (list) => withoutId(list as Identified[], id) as never);

    return {
      ...initialFields(readZonePreviewPadding(settings)),

      setBackendUrl: (url) => set({ backendUrl: url }),
      setServiceSecret: (secret) => {
        if (typeof secret === "string") set({ serviceSecret: secret });
      },
      // The file a document is saved to is no edit of it: no undo step of its own, and it holds
      // for the whole history of this document (see documentHistory.ts).
      setProjectFilePath: (path) => amend(() => set({ projectFilePath: path })),
      setExportedAudioPath: (path) => set({ exportedAudioPath: path }),
      setCurrentTime: (seconds) => set({ currentTime: seconds }),
      setDuration: (seconds) => set({ duration: seconds }),
      setIsPlaying: (playing) => set({ isPlaying: playing }),
      setSelectedWordIndices: (indices) => set({ selectedWordIndices: indices }),
      setHoveredWordIndex: (index) => set({ hoveredWordIndex: index }),
      setTranscriptionModel: (name) => {
        if (typeof name === "string" && name !== "") set({ transcriptionModel: name });
      },
      setMarkInTime: (seconds) => {
        if (seconds === null || isFiniteNumber(seconds)) set({ markInTime: seconds });
      },
      setMarkOutTime: (seconds) => {
        if (seconds === null || isFiniteNumber(seconds)) set({ markOutTime: seconds });
      },
      clearMarkRange: () => set({ markInTime: null, markOutTime: null }),
      setTranscribing: (transcribing, progress, status) => {
        const next = {
          isTranscribing: transcribing,
          transcriptionProgress: progress === undefined ? (transcribing ? 0 : 100) : progress,
          transcriptionStatus: status ?? (transcribing ? "Transcribing..." : ""),
          transcriptionNote: transcribing ? get().transcriptionNote : "",
        };
        // A running transcription reports its progress several times a second, mostly unchanged.
        const now = get();
        if ((Object.keys(next) as Array<keyof typeof next>).every((key) => next[key] === now[key])) return;
        set(next);
      },
      setTranscriptionNote: (note) => {
        if (typeof note === "string" && note !== get().transcriptionNote) set({ transcriptionNote: note });
      },
      setExporting: (exporting, progress) =>
        set({ isExporting: exporting, exportProgress: progress ?? (exporting ? 0 : 100) }),
      setZonePreviewPaddingSeconds: (seconds) => {
        if (!isFiniteNumber(seconds)) return;
        const padding = clampPreviewPadding(seconds);
        writeItem(settings, ZONE_PREVIEW_PADDING_KEY, String(padding));
        set({ zonePreviewPaddingSeconds: padding });
      },
      setGlobalGainDb: (db) =>
        set({ globalGainDb: isFiniteNumber(db) ? clamp(db, MIN_GLOBAL_GAIN_DB, MAX_GLOBAL_GAIN_DB) : 0 }),

      loadVideo: (path) => {
        if (typeof path !== "string" || path === "") return;
        const { backendUrl, serviceSecret, zonePreviewPaddingSeconds } = get();
        replacing(() =>
          set({
            ...initialFields(zonePreviewPaddingSeconds),
            backendUrl,
            serviceSecret,
            videoPath: path,
            videoUrl: mediaUrlFor(backendUrl, path, serviceSecret),
          }),
        );
      },

      setTranscription: (result) => {
        if (!Array.isArray(result?.words) || result.words.length === 0) {
          set({ words: [], segments: [], selectedWordIndices: [] });
          return;
        }
        set({
          words: result.words,
          segments: withGlobalStartIndices(Array.isArray(result.segments) ? result.segments : []),
          language: typeof result.language === "string" ? result.language : "",
          selectedWordIndices: [],
        });
      },

      reset: () =>
        replacing(() =>
          set({ ...initialFields(get().zonePreviewPaddingSeconds), serviceSecret: get().serviceSecret }),
        ),

      saveProject: () => buildProjectDocument(pickDocument(get()), now()),

      loadProject: (raw, options) => {
        const { document, droppedZones } = parseProjectDocument(raw, {
          ...ids,
          newClipId: () => newClipId(),
        });
        const { backendUrl, serviceSecret, zonePreviewPaddingSeconds, projectFilePath } = get();
        replacing(() =>
          set({
            ...initialFields(zonePreviewPaddingSeconds),
            ...document,
            backendUrl,
            serviceSecret,
            projectFilePath:
              options?.projectFilePath !== undefined ? options.projectFilePath : projectFilePath,
            videoUrl: mediaUrlFor(backendUrl, document.videoPath as string, serviceSecret),
          }),
        );
        return droppedZones;
      },

      updateWordText: (index, text) => {
        const { words, segments } = get();
        if (!Number.isInteger(index) || index < 0 || index >= words.length) return;
        if (typeof text !== "string" || text === "") return;
        set(replaceWordText(words, segments, index, text));
      },

      replaceWordRange: (startIndex, endIndex, newWords) => {
        const { words } = get();
        const isIndex = (i: number) => Number.isInteger(i) && i >= 0 && i < words.length;
        if (!isIndex(startIndex)) warnAssertion("replaceWordRange: startIndex out of bounds");
        if (!isIndex(endIndex)) warnAssertion("replaceWordRange: endIndex out of bounds");
        if (startIndex > endIndex) warnAssertion("replaceWordRange: startIndex > endIndex");
        if (!isIndex(startIndex) || !isIndex(endIndex) || startIndex > endIndex) return;
        const spliced = [
          ...words.slice(0, startIndex),
          ...(Array.isArray(newWords) ? newWords : []),
          ...words.slice(endIndex + 1),
        ];
        set({ words: spliced, segments: segmentsBySpeaker(spliced), selectedWordIndices: [] });
      },

      deleteWordRange: (startIndex, endIndex) => {
        const { words } = get();
        const first = Number.isInteger(startIndex) ? words[startIndex] : undefined;
        const last = Number.isInteger(endIndex) ? words[endIndex] : undefined;
        if (first && last) get().addCutRange(first.start, last.end);
      },

      deleteSelectedWords: () => {
        const { selectedWordIndices, words } = get();
        if (selectedWordIndices.length === 0) return;
        const valid = indicesNamingWords(words, selectedWordIndices);
        if (valid.length < selectedWordIndices.length) {
          warnAssertion("deleteSelectedWords: selection holds indices outside the words");
        }
        const span = selectionSpan(words, valid);
        if (span) get().addCutRange(span.start, span.end);
        set({ selectedWordIndices: [] });
      },

      addCutRange: (start, end, trimGroupId) =>
        addZone("cutRanges", "cut_", start, end, trimGroupId === undefined ? {} : { trimGroupId }),
      addMuteRange: (start, end) => addZone("muteRanges", "mute_", start, end, {}),
      addGainRange: (start, end, gainDb) => {
        // A gain that is not a finite number would reach the project file as null.
        if (isFiniteNumber(gainDb)) addZone("gainRanges", "gain_", start, end, { gainDb });
      },
      addSpeedRange: (start, end, speed) => {
        if (typeof speed === "number" && !Number.isNaN(speed)) {
          addZone("speedRanges", "speed_", start, end, { speed: clampSpeed(speed) });
        }
      },
      updateCutRange: updateBounds("cutRanges"),
      updateMuteRange: updateBounds("muteRanges"),
      updateGainRangeBounds: updateBounds("gainRanges"),
      updateSpeedRangeBounds: updateBounds("speedRanges"),
      updateGainRange: (id, gainDb) => {
        if (!isFiniteNumber(gainDb)) return;
        changeList("gainRanges", (list) => updateById(list, id, (zone) => ({ ...zone, gainDb })));
      },
      updateSpeedRange: (id, speed) => {
        if (typeof speed !== "number" || Number.isNaN(speed)) return;
        changeList("speedRanges", (list) =>
          updateById(list, id, (zone) => ({ ...zone, speed: clampSpeed(speed) })),
        );
      },
      removeCutRange: removeZone("cutRanges"),
      removeMuteRange: removeZone("muteRanges"),
      removeGainRange: removeZone("gainRanges"),
      removeSpeedRange: removeZone("speedRanges"),

      applySilenceTrimGroup: ({ groupId, sourceRanges, settings: trimSettings }) => {
        const state = get();
        const time = now().toISOString();
        const found = groupId ? state.silenceTrimGroups.find((group) => group.id === groupId) : undefined;
        const id = found ? found.id : ids.nextTrimGroupId();
        const pauses = Array.isArray(sourceRanges) ? sourceRanges : [];
        const group: SilenceTrimGroup = {
          id,
          sourceRanges: pauses,
          settings: trimSettings,
          createdAt: found ? found.createdAt : time,
          updatedAt: time,
        };
        const newCuts = computeTrimCuts(pauses, trimSettings, state.duration).map(({ start, end }) => ({
          id: ids.nextItemId("cut_"),
          start,
          end,
          trimGroupId: id,
        }));
        set({
          cutRanges: [...state.cutRanges.filter((cut) => cut.trimGroupId !== id), ...newCuts],
          silenceTrimGroups: found
            ? state.silenceTrimGroups.map((existing) => (existing === found ? group : existing))
            : [...state.silenceTrimGroups, group],
        });
        return { groupId: id, appliedCount: newCuts.length };
      },

      removeSilenceTrimGroup: (groupId) => {
        const state = get();
        const cutRanges = state.cutRanges.filter((cut) => cut.trimGroupId !== groupId);
        const silenceTrimGroups = withoutId(state.silenceTrimGroups, groupId);
        if (cutRanges.length === state.cutRanges.length && silenceTrimGroups === state.silenceTrimGroups)
          return;
        set({ cutRanges, silenceTrimGroups });
      },

      addTimelineMarker: (time, label, color) => {
        const state = get();
        if (!isFiniteNumber(time) || time < 0 || time > state.duration) return;
        const marker: TimelineMarker = {
          id: ids.nextItemId("marker_"),
          time,
          label: label || DEFAULT_MARKER_LABEL,
          color: color || DEFAULT_MARKER_COLOR,
        };
        set({ timelineMarkers: [...state.timelineMarkers, marker].sort(byTime) });
      },
      updateTimelineMarker: (id, changes) => {
        const markers = get().timelineMarkers;
        // The id is what names the marker; changing it could make two markers share one.
        const { id: _ignored, ...fields } = changes ?? {};
        const updated = updateById(markers, id, (marker) => ({ ...marker, ...fields }));
        if (updated !== markers) set({ timelineMarkers: updated.sort(byTime) });
      },
      removeTimelineMarker: (id) => {
        const markers = get().timelineMarkers;
        const remaining = withoutId(markers, id);
        if (remaining !== markers) set({ timelineMarkers: remaining });
      },
      getChapters: () => getChapters(get().timelineMarkers),

      getKeepSegments: () => {
        const { words, cutRanges, duration } = get();
        const last = keepSegments;
        if (last && last.words === words && last.cuts === cutRanges && last.duration === duration) {
          return last.segments;
        }
        const segments = Object.freeze(
          getKeepSegments(words, cutRanges, duration).map((s) => Object.freeze(s)),
        );
        keepSegments = { words, cuts: cutRanges, duration, segments };
        return segments;
      },
      getWordAtTime: (seconds) => getWordAtTime(get().words, seconds),

      setZoomConfig: (changes) => set({ zoomConfig: { ...get().zoomConfig, ...changes } }),
      addAdditionalClip: (path, label) => {
        if (typeof path !== "string" || path === "") return;
        const clips = get().additionalClips;
        const clip: AdditionalClip = {
          id: newClipId(clips),
          path,
          label: label || fileNameOf(path) || "Clip",
        };
        set({ additionalClips: [...clips, clip] });
      },
      removeAdditionalClip: (id) => {
        const clips = get().additionalClips;
        const remaining = withoutId(clips, id);
        if (remaining !== clips) set({ additionalClips: remaining });
      },
      reorderAdditionalClip: (id, delta) => {
        const clips = get().additionalClips;
        const from = clips.findIndex((clip) => clip.id === id);
        const to = from + delta;
        if (from < 0 || !Number.isInteger(to) || to < 0 || to >= clips.length || to === from) return;
        const reordered = clips.slice();
        [reordered[from], reordered[to]] = [clips[to], clips[from]];
        set({ additionalClips: reordered });
      },
      moveAdditionalClip: (id, to) => {
        const clips = get().additionalClips;
        const from = clips.findIndex((clip) => clip.id === id);
        if (from < 0 || !Number.isInteger(to) || to < 0 || to >= clips.length || to === from) return;
        const reordered = clips.slice();
        reordered.splice(to, 0, ...reordered.splice(from, 1));
        set({ additionalClips: reordered });
      },
      setBackgroundMusic: (music) =>
        set({ backgroundMusic: music && typeof music.path === "string" && music.path !== "" ? music : null }),
      updateBackgroundMusic: (changes) => {
        const music = get().backgroundMusic;
        if (music) set({ backgroundMusic: { ...music, ...changes } });
      },

      undo: () => history?.undo(),
      redo: () => history?.redo(),
      canUndo: () => history?.canUndo() ?? false,
      canRedo: () => history?.canRedo() ?? false,
      undoLabel: () => history?.undoLabel() ?? null,
      redoLabel: () => history?.redoLabel() ?? null,
      transaction: (label, change) => (history ? history.transaction(label, change) : change()),
      beginGesture: (label) => {
        if (!history) throw new Error("The undo history is not attached yet");
        return history.beginGroup(label);
      },
    };
  });

  history = attachDocumentHistory(store);
  return store;
}

import { describe, expect, it, vi } from "vitest";
import { storeWithMedia } from "../test/editorFixture";
import { makeWords } from "../test/words";
import { createEditorStore } from "./editorStore";
import { createMemorySettings } from "./store/settingsStore";

const emptyStore = () => createEditorStore({ settings: createMemorySettings() });

function editedStore() {
  const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
  const words = makeWords(["Hello", 0.5, 1.0], ["there", 1.2, 1.6], ["friend", 2.0, 2.4]);
  const store = storeWithMedia({ clock, words });
  const s = store.getState();
  s.setTranscription({
    words,
    segments: [
      { id: 0, start: 0.5, end: 1.6, text: "Hello there", words: words.slice(0, 2) },
      { id: 1, start: 2.0, end: 2.4, text: "friend", words: words.slice(2) },
    ],
    language: "en",
  });
  s.setTranscriptionModel("base");
  s.addCutRange(1.1, 1.7);
  s.addMuteRange(2, 3);
  s.addGainRange(3, 4, -40);
  s.addSpeedRange(4, 5, 1.5);
  s.setGlobalGainDb(-3);
  s.applySilenceTrimGroup({
    sourceRanges: [{ start: 6, end: 7, duration: 1 }],
    settings: { minSilenceMs: 500, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 },
  });
  s.addTimelineMarker(2, "Intro", "#ff0000");
  s.addAdditionalClip("/clips/outro.mp4");
  s.setBackgroundMusic({
    path: "/music/bed.mp3",
    volumeDb: -10,
    duckingEnabled: true,
    duckingDb: 6,
    duckingAttackMs: 10,
    duckingReleaseMs: 200,
  });
  s.setZoomConfig({ enabled: true, zoomFactor: 1.5 });
  return store;
}

describe("saveProject", () => {
  it("writes the document's members in order, without view state or computed indices", () => {
    const project = editedStore().getState().saveProject();
    expect(Object.keys(project)).toEqual([
      "version",
      "videoPath",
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
    ]);
    expect(project).toMatchObject({
      version: 1,
      videoPath: "/media/talk.mp4",
      createdAt: "2024-05-01T10:00:00.000Z",
      modifiedAt: "2024-05-01T10:00:00.000Z",
    });
    expect(project.segments[1]).not.toHaveProperty("globalStartIndex");
  });

  it("raises an error when no media is open", () => {
    expect(() => emptyStore().getState().saveProject()).toThrow(/^No video loaded$/);
  });
});

describe("loadProject", () => {
  it("gives back the same document after a save and load through JSON text", () => {
    const saved = editedStore();
    const text = JSON.stringify(saved.getState().saveProject(), null, 2);
    const loaded = emptyStore();
    loaded.getState().setProjectFilePath("/projects/talk.qprj");
    expect(loaded.getState().loadProject(JSON.parse(text))).toBe(0);
    const a = saved.getState();
    const b = loaded.getState();
    for (const key of [
      "videoPath",
      "words",
      "segments",
      "cutRanges",
      "muteRanges",
      "gainRanges",
      "speedRanges",
      "globalGainDb",
      "silenceTrimGroups",
      "timelineMarkers",
      "transcriptionModel",
      "language",
      "zoomConfig",
      "additionalClips",
      "backgroundMusic",
    ] as const) {
      expect(b[key], key).toEqual(a[key]);
    }
    expect(b.segments.map((s) => s.globalStartIndex)).toEqual([0, 2]);
    expect(b.projectFilePath).toBe("/projects/talk.qprj");
    expect(b.videoUrl).toBe("http://127.0.0.1:8000/file?path=%2Fmedia%2Ftalk.mp4");
  });

  it("drops and counts zones with unusable bounds, keeping the rest in the file's order", () => {
    const store = emptyStore();
    const dropped = store.getState().loadProject({
      videoPath: "/media/talk.mp4",
      cutRanges: [
        { id: "cut_1", start: 5.0, end: 5.005 },
        { id: "cut_2", start: -1, end: 2 },
        { id: "cut_3", start: 8, end: 9 },
        { id: "cut_4", start: 1, end: 3 },
      ],
      deletedRanges: [{ id: "del_1", start: 20, end: 21, extra: true }],
      muteRanges: [{ id: "mute_1", start: "1", end: 2 }, null],
      gainRanges: [{ id: "gain_1", start: 1, end: 2 }],
      speedRanges: [{ id: "speed_1", start: 1, end: 2, speed: 9 }],
    });
    expect(dropped).toBe(5);
    expect(store.getState().cutRanges).toEqual([
      { id: "cut_3", start: 8, end: 9 },
      { id: "cut_4", start: 1, end: 3 },
      { id: "del_1", start: 20, end: 21 },
    ]);
    expect(store.getState().speedRanges).toEqual([{ id: "speed_1", start: 1, end: 2, speed: 9 }]);
  });

  it("keeps zones beyond the end of the media that is open", () => {
    const store = storeWithMedia({ duration: 5 });
    expect(
      store.getState().loadProject({ videoPath: "/m.mp4", cutRanges: [{ id: "c", start: 50, end: 60 }] }),
    ).toBe(0);
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it("sets the project path given with the document in the same state change", () => {
    const store = storeWithMedia();
    const changes = vi.fn();
    store.subscribe(changes);
    store
      .getState()
      .loadProject({ videoPath: "/media/other.wav" }, { projectFilePath: "/projects/other.qprj" });
    expect(changes).toHaveBeenCalledTimes(1);
    expect(store.getState()).toMatchObject({
      videoPath: "/media/other.wav",
      projectFilePath: "/projects/other.qprj",
    });
    store.getState().undo();
    expect(store.getState()).toMatchObject({ videoPath: "/media/talk.mp4", projectFilePath: null });
  });

  it("starts from defaults for missing members and keeps only the service URL, padding and project path", () => {
    const store = editedStore();
    store.getState().setBackendUrl("http://127.0.0.1:9000");
    store.getState().setProjectFilePath("/projects/new.qprj");
    store.getState().setMarkInTime(1);
    store.getState().loadProject({ videoPath: "/media/other.wav" });
    expect(store.getState()).toMatchObject({
      videoPath: "/media/other.wav",
      videoUrl: "http://127.0.0.1:9000/file?path=%2Fmedia%2Fother.wav",
      projectFilePath: "/projects/new.qprj",
      backendUrl: "http://127.0.0.1:9000",
      words: [],
      cutRanges: [],
      globalGainDb: 0,
      transcriptionModel: null,
      exportedAudioPath: null,
      language: "",
      zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
      additionalClips: [],
      backgroundMusic: null,
      markInTime: null,
      duration: 0,
    });
  });

  const word = { word: "hi", start: 0, end: 0.5 };
  it.each([
    ["a list instead of an object", [], "not a JSON object"],
    ["no media path", { words: [] }, "videoPath is missing"],
    ["words that are not a list", { videoPath: "/m.mp4", words: "hello" }, "words is not a list"],
    ["a word without times", { videoPath: "/m.mp4", words: [{ word: "hi" }] }, "words holds an entry"],
    ["a segment without words", { videoPath: "/m.mp4", segments: [{ id: 0 }] }, "segments holds an entry"],
    [
      "a segment word that is not one of the words and not a word",
      { videoPath: "/m.mp4", words: [word], segments: [{ id: 0, words: [word, { word: "hi" }] }] },
      "segments holds an entry",
    ],
  ])("refuses a file with %s and keeps the open document", (_case, raw, message) => {
    const store = editedStore();
    const before = store.getState();
    expect(() => store.getState().loadProject(raw)).toThrow(`Invalid project file: ${message}`);
    expect(store.getState()).toBe(before);
  });

  it("never hands out an id that a loaded document already uses", () => {
    const store = storeWithMedia();
    const cuts = [1, 2, 3, 4, 5].map((n) => ({ id: `cut_${n}`, start: n, end: n + 0.5 }));
    store.getState().loadProject({
      videoPath: "/media/talk.mp4",
      cutRanges: cuts,
      silenceTrimGroups: [
        {
          id: "trimgrp_3",
          sourceRanges: [],
          settings: { minSilenceMs: 500, silenceDb: -30, preBufferMs: 0, postBufferMs: 0 },
          createdAt: "",
          updatedAt: "",
        },
      ],
    });
    store.getState().setDuration(10);
    store.getState().addCutRange(8, 9);
    store.getState().addMuteRange(8, 9);
    const { groupId } = store.getState().applySilenceTrimGroup({
      sourceRanges: [],
      settings: { minSilenceMs: 0, silenceDb: 0, preBufferMs: 0, postBufferMs: 0 },
    });
    const ids = store.getState().cutRanges.map((c) => c.id);
    expect(new Set(ids).size).toBe(6);
    expect(ids.at(-1)).toBe("cut_6");
    expect(store.getState().muteRanges[0].id).toBe("mute_7");
    expect(groupId).toBe("trimgrp_4");
  });

  it("leaves out trim groups the silence panel could not show, and zoom members of the wrong type", () => {
    const settings = { minSilenceMs: 500, silenceDb: -30, preBufferMs: 0, postBufferMs: 0 };
    const group = (id: string, changes: object) => ({
      id,
      sourceRanges: [{ start: 1, end: 2, duration: 1 }],
      settings,
      ...changes,
    });
    const store = emptyStore();
    store.getState().loadProject({
      videoPath: "/m.mp4",
      silenceTrimGroups: [
        group("trimgrp_1", {}),
        group("trimgrp_2", { settings: undefined }),
        group("trimgrp_3", { settings: { ...settings, silenceDb: "-30" } }),
        group("trimgrp_4", { sourceRanges: null }),
        group("trimgrp_5", { sourceRanges: [{ start: 1 }] }),
      ],
      zoomConfig: { enabled: "yes", zoomFactor: 2, panX: null, panY: "0.5", note: "kept" },
    });
    expect(store.getState().silenceTrimGroups.map((g) => g.id)).toEqual(["trimgrp_1"]);
    expect(store.getState().zoomConfig).toEqual({
      enabled: false,
      zoomFactor: 2,
      panX: 0,
      panY: 0,
      note: "kept",
    });
  });

  it("gives fresh ids to loaded items without one or repeating one, and sorts markers by time", () => {
    const store = emptyStore();
    store.getState().loadProject({
      videoPath: "/m.mp4",
      muteRanges: [
        { id: "mute_2", start: 1, end: 2 },
        { id: "mute_2", start: 3, end: 4 },
        { start: 5, end: 6 },
      ],
      timelineMarkers: [
        { id: "marker_9", time: 5, label: "Late", color: "#fff" },
        { id: "marker_8", time: 1 },
      ],
    });
    expect(store.getState().muteRanges.map((m) => m.id)).toEqual(["mute_2", "mute_10", "mute_11"]);
    expect(store.getState().timelineMarkers).toEqual([
      { id: "marker_8", time: 1, label: "Marker", color: "#6366f1" },
      { id: "marker_9", time: 5, label: "Late", color: "#fff" },
    ]);
  });
});

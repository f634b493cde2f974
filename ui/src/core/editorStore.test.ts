import { afterEach, describe, expect, it, vi } from "vitest";
import { storeWithMedia } from "../test/editorFixture";
import { makeWords } from "../test/words";
import { soundEnvelope } from "./editDecisions";
import { createEditorStore } from "./editorStore";
import { createMemorySettings } from "./store/settingsStore";

afterEach(() => vi.restoreAllMocks());

describe("zone bounds", () => {
  it.each([
    ["a range of 9 ms", 1.0, 1.009, 10, false],
    ["a range of exactly 10 ms", 1.0, 1.01, 10, true],
    ["10 ms where rounding makes it 9.99…", 0.2, 0.21, 10, true],
    ["a negative start", -0.5, 1, 10, false],
    ["an end past the media", 9, 10.5, 10, false],
    ["an end on the media's end", 9, 10, 10, true],
    ["a range before the duration is known", 1, 2, 0, false],
    ["an infinite end", 1, Infinity, 10, false],
    ["NaN", NaN, 2, 10, false],
  ])("%s is %s", (_case, start, end, duration, accepted) => {
    const store = storeWithMedia({ duration });
    const s = store.getState();
    s.addCutRange(start, end);
    s.addMuteRange(start, end);
    s.addGainRange(start, end, 3);
    s.addSpeedRange(start, end, 2);
    const { cutRanges, muteRanges, gainRanges, speedRanges } = store.getState();
    for (const list of [cutRanges, muteRanges, gainRanges, speedRanges]) {
      expect(list).toHaveLength(accepted ? 1 : 0);
    }
  });
});

describe("zones", () => {
  it("numbers every zone and marker from one counter, whatever its kind", () => {
    const store = storeWithMedia();
    const s = store.getState();
    s.addCutRange(1, 2);
    s.addMuteRange(1, 2);
    s.addTimelineMarker(3);
    s.addCutRange(4, 5, "trimgrp_9");
    const { cutRanges, muteRanges, timelineMarkers } = store.getState();
    expect(cutRanges).toEqual([
      { id: "cut_1", start: 1, end: 2 },
      { id: "cut_4", start: 4, end: 5, trimGroupId: "trimgrp_9" },
    ]);
    expect(muteRanges[0].id).toBe("mute_2");
    expect(timelineMarkers[0].id).toBe("marker_3");
  });

  it("clamps speeds to 0.25..4 and leaves gains unlimited", () => {
    const store = storeWithMedia();
    store.getState().addSpeedRange(1, 2, 10);
    store.getState().addGainRange(1, 2, -60);
    const speedId = store.getState().speedRanges[0].id;
    const gainId = store.getState().gainRanges[0].id;
    expect(store.getState().speedRanges[0].speed).toBe(4);
    store.getState().updateSpeedRange(speedId, 0.1);
    store.getState().updateGainRange(gainId, 40);
    expect(store.getState().speedRanges[0].speed).toBe(0.25);
    expect(store.getState().gainRanges[0].gainDb).toBe(40);
  });

  it("refuses gains and speeds that are not numbers", () => {
    const store = storeWithMedia();
    store.getState().addGainRange(1, 2, NaN);
    store.getState().addSpeedRange(1, 2, NaN);
    expect(store.getState().gainRanges).toEqual([]);
    expect(store.getState().speedRanges).toEqual([]);
  });

  it("updates bounds without the bounds rule, and only the zone named", () => {
    const store = storeWithMedia();
    store.getState().addMuteRange(1, 2);
    store.getState().addMuteRange(3, 4);
    const before = store.getState().muteRanges;
    store.getState().updateMuteRange(before[0].id, 0.5, 20);
    const after = store.getState().muteRanges;
    expect(after[0]).toEqual({ id: before[0].id, start: 0.5, end: 20 });
    expect(after[1]).toBe(before[1]);
    expect(before[0]).toEqual({ id: before[0].id, start: 1, end: 2 });
    store.getState().updateMuteRange("mute_404", 0, 1);
    store.getState().removeMuteRange("mute_404");
    expect(store.getState().muteRanges).toBe(after);
    store.getState().removeMuteRange(before[0].id);
    expect(store.getState().muteRanges).toEqual([before[1]]);
  });
});

describe("simple settings", () => {
  it.each([
    [Number("x"), 0],
    [30, 24],
    [-30, -24],
    [-6.5, -6.5],
  ])("setGlobalGainDb(%s) stores %s", (db, stored) => {
    const store = storeWithMedia();
    store.getState().setGlobalGainDb(db);
    expect(store.getState().globalGainDb).toBe(stored);
  });

  it.each([
    [null, 1],
    ["", 1],
    ["2.5", 2.5],
    ["25", 10],
    ["-3", 0],
    ["two", 1],
  ])("reads a stored preview padding of %j as %s", (text, padding) => {
    const settings = createMemorySettings(
      text === null ? {} : { "quillora-zone-preview-padding-seconds": text },
    );
    expect(createEditorStore({ settings }).getState().zonePreviewPaddingSeconds).toBe(padding);
  });

  it("clamps and stores the preview padding, ignoring numbers that are not finite", () => {
    const settings = createMemorySettings();
    const store = createEditorStore({ settings });
    store.getState().setZonePreviewPaddingSeconds(12);
    store.getState().setZonePreviewPaddingSeconds(NaN);
    expect(store.getState().zonePreviewPaddingSeconds).toBe(10);
    expect(settings.getItem("quillora-zone-preview-padding-seconds")).toBe("10");
  });

  it("fills in progress and status when a transcription or export starts and stops", () => {
    const store = createEditorStore({ settings: createMemorySettings() });
    store.getState().setTranscribing(true);
    expect(store.getState()).toMatchObject({
      isTranscribing: true,
      transcriptionProgress: 0,
      transcriptionStatus: "Transcribing...",
    });
    store.getState().setTranscribing(false);
    expect(store.getState()).toMatchObject({ transcriptionProgress: 100, transcriptionStatus: "" });
    store.getState().setExporting(true, 40);
    expect(store.getState()).toMatchObject({ isExporting: true, exportProgress: 40 });
  });

  it("ignores an empty model name and mark points that are not finite", () => {
    const store = storeWithMedia();
    store.getState().setTranscriptionModel("base");
    store.getState().setTranscriptionModel("");
    store.getState().setMarkInTime(2);
    store.getState().setMarkInTime(Infinity);
    expect(store.getState()).toMatchObject({ transcriptionModel: "base", markInTime: 2 });
    store.getState().clearMarkRange();
    expect(store.getState()).toMatchObject({ markInTime: null, markOutTime: null });
  });
});

describe("document lifecycle", () => {
  it("loadVideo clears the document and keeps the backend URL and preview padding", () => {
    const store = storeWithMedia();
    store.getState().setBackendUrl("http://127.0.0.1:9000");
    store.getState().setZonePreviewPaddingSeconds(3);
    store.getState().addCutRange(1, 2);
    store.getState().addTimelineMarker(2);
    store.getState().setProjectFilePath("/p/a.qprj");
    store.getState().loadVideo("/media/My Talk #2.mp4");
    expect(store.getState()).toMatchObject({
      videoPath: "/media/My Talk #2.mp4",
      videoUrl: "http://127.0.0.1:9000/file?path=%2Fmedia%2FMy%20Talk%20%232.mp4",
      backendUrl: "http://127.0.0.1:9000",
      zonePreviewPaddingSeconds: 3,
      projectFilePath: null,
      words: [],
      cutRanges: [],
      timelineMarkers: [],
      duration: 0,
    });
    store.getState().loadVideo("");
    expect(store.getState().videoPath).toBe("/media/My Talk #2.mp4");
  });

  it("reset also returns the backend URL to the loopback service", () => {
    const store = storeWithMedia();
    store.getState().setBackendUrl("http://127.0.0.1:9000");
    store.getState().setZonePreviewPaddingSeconds(3);
    store.getState().reset();
    expect(store.getState()).toMatchObject({
      backendUrl: "http://127.0.0.1:8000",
      zonePreviewPaddingSeconds: 3,
      videoPath: null,
    });
  });

  it("setTranscription with no words clears the transcript but keeps zones, markers and language", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1, 2);
    store.getState().addTimelineMarker(1);
    store.getState().setSelectedWordIndices([1]);
    store.getState().setTranscription({ words: [], segments: [], language: "de" });
    expect(store.getState()).toMatchObject({
      words: [],
      segments: [],
      selectedWordIndices: [],
      language: "en",
    });
    expect(store.getState().cutRanges).toHaveLength(1);
    expect(store.getState().timelineMarkers).toHaveLength(1);
  });

  it("setTranscription numbers each segment's first word in the flat list", () => {
    const store = storeWithMedia();
    const words = makeWords(["a", 0, 1], ["b", 1, 2], ["c", 2, 3]);
    store.getState().setTranscription({
      words,
      segments: [
        { id: 0, start: 0, end: 2, text: "a b", words: words.slice(0, 2) },
        { id: 1, start: 2, end: 3, text: "c", words: words.slice(2) },
      ],
      language: "fr",
    });
    expect(store.getState().segments.map((s) => s.globalStartIndex)).toEqual([0, 2]);
    expect(store.getState().language).toBe("fr");
  });
});

describe("transcript edits", () => {
  const twoSegments = () => {
    const store = storeWithMedia();
    const words = makeWords(["one", 0, 1], ["two", 1, 2], ["three", 2, 3]);
    store.getState().setTranscription({
      words,
      segments: [
        { id: 0, start: 0, end: 2, text: "one two", words: words.slice(0, 2) },
        { id: 1, start: 2, end: 3, text: "three", words: words.slice(2) },
      ],
      language: "en",
    });
    return store;
  };

  it("changes a word in the flat list and in its segment, rebuilding only that segment's text", () => {
    const store = twoSegments();
    const before = store.getState();
    store.getState().updateWordText(1, "too");
    const after = store.getState();
    expect(after.words.map((w) => w.word)).toEqual(["one", "too", "three"]);
    expect(after.segments[0].text).toBe("one too");
    expect(after.segments[0].words[1].word).toBe("too");
    expect(after.segments[1]).toBe(before.segments[1]);
    expect(before.words[1].word).toBe("two");
  });

  it.each([
    [1, ""],
    [3, "x"],
    [-1, "x"],
  ])("updateWordText(%s, %j) changes nothing", (index, text) => {
    const store = twoSegments();
    const before = store.getState();
    store.getState().updateWordText(index, text);
    expect(store.getState()).toBe(before);
  });

  it("splices new words in and rebuilds segments by speaker", () => {
    const store = twoSegments();
    store.getState().setSelectedWordIndices([0]);
    const spoken = [
      { word: "uno", start: 0, end: 0.5, confidence: 1, speaker: "S1" },
      { word: "dos", start: 0.5, end: 1, confidence: 1, speaker: "S1" },
      { word: "tres", start: 1, end: 1.8, confidence: 1, speaker: "S2" },
    ];
    store.getState().replaceWordRange(0, 1, spoken);
    const { words, segments, selectedWordIndices } = store.getState();
    expect(words.map((w) => w.word)).toEqual(["uno", "dos", "tres", "three"]);
    expect(segments).toEqual([
      {
        id: 0,
        start: 0,
        end: 1,
        text: "uno dos",
        words: words.slice(0, 2),
        speaker: "S1",
        globalStartIndex: 0,
      },
      {
        id: 1,
        start: 1,
        end: 1.8,
        text: "tres",
        words: words.slice(2, 3),
        speaker: "S2",
        globalStartIndex: 2,
      },
      { id: 2, start: 2, end: 3, text: "three", words: words.slice(3), globalStartIndex: 3 },
    ]);
    expect(selectedWordIndices).toEqual([]);
  });

  it.each([
    [2, 1, ["replaceWordRange: startIndex > endIndex"]],
    [-1, 1, ["replaceWordRange: startIndex out of bounds"]],
    [0, 3, ["replaceWordRange: endIndex out of bounds"]],
    [
      5,
      4,
      [
        "replaceWordRange: startIndex out of bounds",
        "replaceWordRange: endIndex out of bounds",
        "replaceWordRange: startIndex > endIndex",
      ],
    ],
  ])("replaceWordRange(%s, %s) changes nothing and warns", (start, end, messages) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = twoSegments();
    const before = store.getState();
    store.getState().replaceWordRange(start, end, makeWords(["x", 0, 1]));
    expect(store.getState()).toBe(before);
    expect(warn.mock.calls.map((call) => call.join(" "))).toEqual(
      messages.map((message) => `[Assertion] (prod silenced): ${message}`),
    );
  });

  it("cuts from the first to the last selected word and empties the selection", () => {
    const store = storeWithMedia();
    store.getState().setSelectedWordIndices([2, 0]);
    store.getState().deleteSelectedWords();
    expect(store.getState().cutRanges).toEqual([{ id: expect.any(String), start: 0.5, end: 2.4 }]);
    expect(store.getState().selectedWordIndices).toEqual([]);
  });

  it("deleteWordRange cuts the span of valid indices and nothing otherwise", () => {
    const store = storeWithMedia();
    store.getState().deleteWordRange(0, 3);
    store.getState().deleteWordRange(2, 1);
    expect(store.getState().cutRanges).toEqual([]);
    store.getState().deleteWordRange(1, 2);
    expect(store.getState().cutRanges).toEqual([{ id: expect.any(String), start: 1.2, end: 2.4 }]);
  });
});

describe("markers", () => {
  it("keeps markers sorted by time, equal times in the order they were added", () => {
    const store = storeWithMedia();
    store.getState().addTimelineMarker(5, "five");
    store.getState().addTimelineMarker(2, "first two");
    store.getState().addTimelineMarker(2, "", "");
    expect(store.getState().timelineMarkers.map((m) => [m.time, m.label, m.color])).toEqual([
      [2, "first two", "#6366f1"],
      [2, "Marker", "#6366f1"],
      [5, "five", "#6366f1"],
    ]);
    const five = store.getState().timelineMarkers[2];
    store.getState().updateTimelineMarker(five.id, { time: 2, label: "moved", id: "marker_1" });
    expect(store.getState().timelineMarkers.map((m) => m.label)).toEqual(["first two", "Marker", "moved"]);
    expect(store.getState().timelineMarkers[2].id).toBe(five.id);
    expect(store.getState().getChapters()[2]).toEqual({ markerId: five.id, label: "moved", startTime: 2 });
  });

  it.each([
    [0, 0, 1],
    [1, 0, 0],
    [-1, 10, 0],
    [10.5, 10, 0],
    [NaN, 10, 0],
  ])("a marker at %s with duration %s is added %s times", (time, duration, count) => {
    const store = storeWithMedia({ duration });
    store.getState().addTimelineMarker(time);
    expect(store.getState().timelineMarkers).toHaveLength(count);
  });
});

describe("appended clips and music", () => {
  it("labels a clip by its file name and moves clips only within the list", () => {
    const store = storeWithMedia();
    store.getState().addAdditionalClip("/clips/intro.mp4");
    store.getState().addAdditionalClip("C:\\clips\\outro.mov", "Outro");
    store.getState().addAdditionalClip("/clips/");
    const clips = store.getState().additionalClips;
    expect(clips.map((c) => c.label)).toEqual(["intro.mp4", "Outro", "Clip"]);
    expect(clips[0].id).toMatch(/^clip_1714557600000_[0-9a-z]{1,4}$/);
    store.getState().reorderAdditionalClip(clips[0].id, -1);
    store.getState().reorderAdditionalClip(clips[2].id, 1);
    store.getState().reorderAdditionalClip("clip_missing", 1);
    expect(store.getState().additionalClips).toBe(clips);
    store.getState().reorderAdditionalClip(clips[0].id, 1);
    expect(store.getState().additionalClips.map((c) => c.label)).toEqual(["Outro", "intro.mp4", "Clip"]);
  });

  it.each([
    [0, 2, ["b", "c", "a"]],
    [2, 0, ["c", "a", "b"]],
    [1, 1, ["a", "b", "c"]],
    [0, 3, ["a", "b", "c"]],
    [0, -1, ["a", "b", "c"]],
  ])("moving the clip at %s to position %s gives %j", (from, to, labels) => {
    const store = storeWithMedia();
    for (const label of ["a", "b", "c"]) store.getState().addAdditionalClip(`/clips/${label}.mp4`, label);
    const clips = store.getState().additionalClips;
    store.getState().moveAdditionalClip(clips[from].id, to);
    expect(store.getState().additionalClips.map((c) => c.label)).toEqual(labels);
  });

  it("removes the music when given a record without a path, and merges changes only into existing music", () => {
    const store = storeWithMedia();
    const music = {
      path: "/music/bed.mp3",
      volumeDb: -10,
      duckingEnabled: true,
      duckingDb: 6,
      duckingAttackMs: 10,
      duckingReleaseMs: 200,
    };
    store.getState().updateBackgroundMusic({ volumeDb: -3 });
    expect(store.getState().backgroundMusic).toBeNull();
    store.getState().setBackgroundMusic(music);
    store.getState().updateBackgroundMusic({ volumeDb: -3 });
    expect(store.getState().backgroundMusic).toEqual({ ...music, volumeDb: -3 });
    store.getState().setBackgroundMusic({ ...music, path: "" });
    expect(store.getState().backgroundMusic).toBeNull();
  });

  it("merges zoom changes into the zoom configuration", () => {
    const store = storeWithMedia();
    store.getState().setZoomConfig({ enabled: true, zoomFactor: 2 });
    expect(store.getState().zoomConfig).toEqual({ enabled: true, zoomFactor: 2, panX: 0, panY: 0 });
  });
});

describe("edit decisions on the store", () => {
  it("answers keep segments up to the media's duration and the word at a time from the current document", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1.1, 1.7);
    expect(store.getState().getKeepSegments()).toEqual([
      { start: 0, end: 1.0 },
      { start: 2.0, end: 10 },
    ]);
    expect(store.getState().getWordAtTime(1.1)).toBe(1);
  });

  it("works the keep segments out again only when the words, the cuts or the duration change", () => {
    const store = storeWithMedia();
    const first = store.getState().getKeepSegments();
    store.getState().setCurrentTime(3);
    expect(store.getState().getKeepSegments()).toBe(first);
    store.getState().setDuration(12);
    expect(store.getState().getKeepSegments()).toEqual([{ start: 0, end: 12 }]);
    const afterDuration = store.getState().getKeepSegments();
    store.getState().addCutRange(1.1, 1.7);
    expect(store.getState().getKeepSegments()).not.toBe(afterDuration);
  });

  it("ends cuts made from words in the quiet moments of the open recording's envelope only", () => {
    const store = storeWithMedia();
    store.getState().addCutRange(1.1, 1.7);
    // Word A (0.5–1.0) trails on to 1.06 s; silence after it.
    const samples = new Int16Array(10_000);
    samples.fill(12000, 500, 1060);
    const envelope = soundEnvelope(samples, 1000);
    store.getState().setSoundEnvelope({ mediaPath: "/other.mp4", envelope });
    expect(store.getState().getKeepSegments()[0].end).toBe(1.0);
    store.getState().setSoundEnvelope({ mediaPath: store.getState().videoPath!, envelope });
    expect(store.getState().getKeepSegments()[0].end).toBeGreaterThanOrEqual(1.06);
  });
});

describe("stale selections", () => {
  it("cuts only over selected indices that name words, and warns about the others", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = storeWithMedia();
    store.getState().setSelectedWordIndices([1, 7]);
    store.getState().deleteSelectedWords();
    expect(store.getState().cutRanges).toEqual([{ id: expect.any(String), start: 1.2, end: 1.6 }]);
    expect(store.getState().selectedWordIndices).toEqual([]);
    expect(warn).toHaveBeenCalledWith(
      "[Assertion] (prod silenced): deleteSelectedWords: selection holds indices outside the words",
    );
  });
});

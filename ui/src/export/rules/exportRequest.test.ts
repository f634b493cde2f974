import { describe, expect, it } from "vitest";
import type { BackgroundMusic } from "../../core/documentTypes";
import { ABC, makeWords } from "../../test/words";
import { defaultExportOptions, type ExportOptions } from "./exportOptions";
import {
  buildExportRequest,
  buildCaptionsRequest,
  buildTimelineRequest,
  deletedWordIndices,
  type ExportDocument,
} from "./exportRequest";

const MUSIC: BackgroundMusic = {
  path: "/music/bed.mp3",
  volumeDb: -12,
  duckingEnabled: true,
  duckingDb: 6,
  duckingAttackMs: 10,
  duckingReleaseMs: 200,
};

function documentWith(patch: Partial<ExportDocument> = {}): ExportDocument {
  return {
    videoPath: "/media/talk.mp4",
    words: ABC,
    cutRanges: [{ id: "cut_1", start: 1.1, end: 1.7 }],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    additionalClips: [],
    backgroundMusic: null,
    ...patch,
  };
}

const KEEP = [
  { start: 0.5, end: 1.0 },
  { start: 2.0, end: 2.4 },
];

function request(document: Partial<ExportDocument> = {}, options: Partial<ExportOptions> = {}) {
  return buildExportRequest(
    documentWith(document),
    KEEP,
    { ...defaultExportOptions(false), ...options },
    "/out/talk_edited.mp4",
  );
}

describe("the export request", () => {
  it("always carries the source, the output, the keep segments and every option", () => {
    expect(request()).toEqual({
      input_path: "/media/talk.mp4",
      output_path: "/out/talk_edited.mp4",
      keep_segments: KEEP,
      global_gain_db: 0,
      mode: "fast",
      resolution: "source",
      format: "mp4",
      enhanceAudio: false,
      normalize_loudness: false,
      normalize_target_lufs: -14,
      captions: "none",
    });
  });

  it.each([
    ["no captions", "none", "none", undefined, false],
    ["burnt-in captions", "burn-in", "burn-in", undefined, true],
    ["sidecar SRT captions", "sidecar", "sidecar", undefined, true],
    ["sidecar WebVTT captions", "sidecar-vtt", "sidecar", "vtt", true],
  ] as const)(
    "with %s sends the words and the deleted set only when captions are wanted",
    (_, captions, sentCaptions, fileFormat, sent) => {
      const body = request({}, { captions });
      expect(body.captions).toBe(sentCaptions);
      expect(body.captions_format).toBe(fileFormat);
      expect("words" in body).toBe(sent);
      expect("deleted_indices" in body).toBe(sent);
      if (sent) {
        // Deleted words stay in the list; the service leaves them out by index.
        expect(body.words).toEqual(ABC);
        expect(body.deleted_indices).toEqual([1]);
      }
    },
  );

  it("asks for edited-timing subtitles with the video export's edit, the words and the deleted set", () => {
    const zoned = documentWith({ speedRanges: [{ id: "speed_4", start: 7, end: 8, speed: 1.5 }] });
    const video = buildExportRequest(
      zoned,
      KEEP,
      { ...defaultExportOptions(false), captions: "sidecar-vtt" },
      "/o/t.vtt",
    );
    expect(buildCaptionsRequest(zoned, KEEP, "/o/t.vtt", "vtt")).toEqual({
      input_path: video.input_path,
      output_path: "/o/t.vtt",
      keep_segments: video.keep_segments,
      speed_ranges: video.speed_ranges,
      words: video.words,
      deleted_indices: video.deleted_indices,
      captions_format: "vtt",
    });
  });

  it("gives a timeline the video export's edit and its format, and none of the video options", () => {
    const zoned = documentWith({
      muteRanges: [{ id: "mute_2", start: 3, end: 4 }],
      gainRanges: [{ id: "gain_3", start: 5, end: 6, gainDb: -4.5 }],
      speedRanges: [{ id: "speed_4", start: 7, end: 8, speed: 1.5 }],
    });
    const video = buildExportRequest(zoned, KEEP, defaultExportOptions(false), "/out/talk_edited.mlt");
    expect(buildTimelineRequest(zoned, KEEP, "mlt", "/out/talk_edited.mlt")).toEqual({
      input_path: video.input_path,
      output_path: video.output_path,
      keep_segments: video.keep_segments,
      mute_ranges: video.mute_ranges,
      gain_ranges: video.gain_ranges,
      speed_ranges: video.speed_ranges,
      format: "mlt",
    });
    expect(Object.keys(buildTimelineRequest(documentWith(), KEEP, "edl", "/out/t.edl")).sort()).toEqual([
      "format",
      "input_path",
      "keep_segments",
      "output_path",
    ]);
  });

  it("sends each zone list only when it holds zones, in the service's field names", () => {
    const body = request({
      muteRanges: [{ id: "mute_2", start: 3, end: 4 }],
      gainRanges: [{ id: "gain_3", start: 5, end: 6, gainDb: -4.5 }],
      speedRanges: [{ id: "speed_4", start: 7, end: 8, speed: 1.5 }],
      globalGainDb: 2,
    });
    expect(body.mute_ranges).toEqual([{ start: 3, end: 4 }]);
    expect(body.gain_ranges).toEqual([{ start: 5, end: 6, gain_db: -4.5 }]);
    expect(body.speed_ranges).toEqual([{ start: 7, end: 8, speed: 1.5 }]);
    expect(body.global_gain_db).toBe(2);
    const bare = request();
    for (const key of [
      "mute_ranges",
      "gain_ranges",
      "speed_ranges",
      "zoom",
      "additional_clips",
      "background_music",
    ]) {
      expect(key in bare, key).toBe(false);
    }
  });

  it.each<[string, Partial<ExportDocument>, Partial<ExportOptions>, Record<string, unknown>]>([
    [
      "zoom when enabled",
      {},
      { zoom: { enabled: true, zoomFactor: 1.5, panX: -0.25, panY: 0.1 } },
      { zoom: { enabled: true, zoomFactor: 1.5, panX: -0.25, panY: 0.1 } },
    ],
    [
      "appended clips as paths in list order",
      {
        additionalClips: [
          { id: "clip_1", path: "/b.mp4", label: "B" },
          { id: "clip_2", path: "/a.mp4", label: "A" },
        ],
      },
      {},
      { additional_clips: ["/b.mp4", "/a.mp4"] },
    ],
    ["the music record as stored", { backgroundMusic: MUSIC }, {}, { background_music: MUSIC }],
    [
      "background removal with blur and an empty value",
      {},
      { removeBackground: true },
      { remove_background: true, background_replacement: "blur", background_replacement_value: "" },
    ],
    [
      "background replacement by an image",
      {},
      { removeBackground: true, backgroundReplacement: "image", backgroundReplacementValue: "/img/bg.png" },
      {
        remove_background: true,
        background_replacement: "image",
        background_replacement_value: "/img/bg.png",
      },
    ],
  ])("adds %s", (_, document, options, expected) => {
    expect(request(document, options)).toMatchObject(expected);
  });

  it("leaves background keys out while removal is off, whatever the replacement says", () => {
    const body = request({}, { backgroundReplacement: "color", backgroundReplacementValue: "#123456" });
    expect(Object.keys(body).filter((key) => key.includes("background"))).toEqual([]);
  });

  it("starts an audio-only source in re-encode mode as WAV", () => {
    const body = buildExportRequest(
      documentWith({ videoPath: "/media/talk.mp3" }),
      KEEP,
      defaultExportOptions(true),
      "/out/talk_edited.wav",
    );
    expect(body).toMatchObject({ mode: "reencode", format: "wav", resolution: "source" });
  });
});

describe("the deleted-word set", () => {
  const words = makeWords(["a", 0, 1], ["b", 1, 2], ["c", 2, 3], ["d", 3, 4], ["e", 4, 5]);

  it.each([
    ["lists words wholly inside a cut, bounds included", [{ start: 1, end: 3 }], [1, 2]],
    ["ignores words a cut only overlaps", [{ start: 0.5, end: 2.5 }], [1]],
    [
      "follows the cuts' order, each index once",
      [
        { start: 3, end: 5 },
        { start: 0, end: 4 },
      ],
      [3, 4, 0, 1, 2],
    ],
    ["is empty without cuts", [], []],
  ])("%s", (_, cuts, expected) => {
    expect(deletedWordIndices(words, cuts)).toEqual(expected);
  });

  it("finds the same words when the transcript is out of time order", () => {
    const shuffled = [words[3], words[0], words[4], words[1], words[2]];
    expect(deletedWordIndices(shuffled, [{ start: 1, end: 3 }])).toEqual([3, 4]);
  });
});

import { describe, expect, it } from "vitest";
import {
  defaultExportPath,
  defaultTranscriptPath,
  exportFilters,
  timelineFilters,
  transcriptFilters,
} from "./exportFiles";
import { isAudioOnlySource, outputFrameSize, upscaleNote } from "./exportOptions";

describe("proposed export names and filters", () => {
  it.each([
    ["/v/talk.mp4", "mp4", "/v/talk_edited.mp4", "MP4"],
    ["/v/talk.mkv", "mov", "/v/talk_edited.mov", "MOV"],
    ["/v/talk.mp4", "webm", "/v/talk_edited.webm", "WebM"],
    ["/v/talk.MP3", "wav", "/v/talk_edited.wav", "WAV Audio"],
    ["/v/talk.mp4", "mp3", "/v/talk_edited.mp3", "MP3 Audio"],
    ["/v/talk.wav", "m4a", "/v/talk_edited.m4a", "M4A Audio"],
    ["/v/talk.final.mp4", "mp4", "/v/talk.final_edited.mp4", "MP4"],
    ["/v/talk", "mp4", "/v/talk", "MP4"],
    ["/v/my.videos/talk", "mp4", "/v/my.videos/talk", "MP4"],
  ] as const)(
    "%s as %s proposes %s with a %s filter for its own extension",
    (source, format, name, filter) => {
      expect(defaultExportPath(source, format)).toBe(name);
      expect(exportFilters(format)).toEqual([{ name: filter, extensions: [format] }]);
    },
  );

  it.each([
    ["mlt", "/v/talk_edited.mlt", "Shotcut Project"],
    ["kdenlive", "/v/talk_edited.kdenlive", "Kdenlive Project"],
    ["edl", "/v/talk_edited.edl", "CMX 3600 EDL"],
    ["fcpxml", "/v/talk_edited.fcpxml", "Final Cut Pro XML"],
  ] as const)("a %s timeline is proposed as %s, beside the video export", (format, name, filter) => {
    expect(defaultExportPath("/v/talk.mp4", format)).toBe(name);
    expect(timelineFilters(format)).toEqual([{ name: filter, extensions: [format] }]);
  });

  it.each([
    ["txt", "/v/talk_transcript.txt", "Text File", "txt"],
    ["srt", "/v/talk_transcript.srt", "SRT Subtitles", "srt"],
    ["edited-srt", "/v/talk_edited.srt", "SRT Subtitles", "srt"],
    ["edited-vtt", "/v/talk_edited.vtt", "WebVTT Subtitles", "vtt"],
  ] as const)("a %s transcript is proposed as %s", (format, name, filter, extension) => {
    expect(defaultTranscriptPath("/v/talk.mp4", format)).toBe(name);
    expect(transcriptFilters(format)).toEqual([{ name: filter, extensions: [extension] }]);
  });

  it.each([
    ["/a/talk.mp3", true],
    ["/a/talk.FLAC", true],
    ["/a/talk.m4a", true],
    ["/a/talk.mp4", false],
    ["/a/talk.wav.mp4", false],
    ["/a/wav", false],
  ])("%s is audio-only: %s", (path, audioOnly) => {
    expect(isAudioOnlySource(path)).toBe(audioOnly);
  });
});

describe("export sizes", () => {
  it.each([
    ["1080p", { width: 1280, height: 720 }, { width: 1920, height: 1080 }, true],
    ["720p", { width: 1280, height: 720 }, { width: 1280, height: 720 }, false],
    ["720p", { width: 1920, height: 1080 }, { width: 1280, height: 720 }, false],
    ["1080p", { width: 720, height: 1280 }, { width: 1080, height: 1920 }, true], // portrait stays portrait
    ["4k", { width: 320, height: 240 }, { width: 2880, height: 2160 }, true],
    ["source", { width: 321, height: 241 }, { width: 322, height: 242 }, false],
  ] as const)("%s of %o is %o; an upscale: %s", (resolution, source, output, upscales) => {
    expect(outputFrameSize(resolution, source)).toEqual(output);
    expect(upscaleNote(resolution, source) !== null).toBe(upscales);
  });

  it("says nothing of upscaling while the source's size is unknown", () => {
    expect(upscaleNote("4k", null)).toBeNull();
  });
});

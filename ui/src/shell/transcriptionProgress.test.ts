import { describe, expect, it } from "vitest";
import type { EngineEvent, TranscriptionProgress } from "../core/hostBridge";
import {
  createProgressReader,
  downloadLook,
  engineNoteText,
  modelBadgeText,
  offersBuiltInRecogniser,
  producedModel,
  remainingText,
  startingLook,
  transcribeLook,
} from "./transcriptionProgress";

const whisper: EngineEvent = { stage: "engine", engine: "faster-whisper", model: "small", note: "" };
const builtIn = (note: string): EngineEvent => ({
  stage: "engine",
  engine: "pocketsphinx",
  model: "pocketsphinx",
  note,
});

describe("the processing view's progress texts", () => {
  it.each([
    ["nothing reported", startingLook("base"), null, "Checking base model..."],
    [
      "the built-in recogniser asked for",
      startingLook("pocketsphinx"),
      null,
      "Starting the built-in recogniser...",
    ],
    ["a fallback reported", startingLook("base", builtIn("x")), null, "Starting the built-in recogniser..."],
    [
      "a download of known size",
      downloadLook("base", 41_200_000, 145_000_000),
      (41.2 / 145) * 100,
      "Downloading base model: 41.2 MB of 145.0 MB",
    ],
    [
      "a download of unknown size",
      downloadLook("base", 41_200_000, 0),
      null,
      "Downloading base model: 41.2 MB",
    ],
    [
      "a download past a gigabyte",
      downloadLook("large-v3", 1_500_000_000, 2_900_000_000),
      (1.5 / 2.9) * 100,
      "Downloading large-v3 model: 1.5 GB of 2.9 GB",
    ],
    [
      "recognition with an estimate",
      transcribeLook(252, 600, 80),
      42,
      "Transcribing audio: 42 % · about 1 min 20 s left",
    ],
    ["recognition without an estimate", transcribeLook(3, 600, null), 0.5, "Transcribing audio: 0 %"],
    [
      "recognition past its total",
      transcribeLook(610, 600, 0),
      100,
      "Transcribing audio: 100 % · less than a minute left",
    ],
    ["recognition of unknown length", transcribeLook(3, 0, null), null, "Transcribing audio..."],
  ])("%s", (_case, look, progress, status) => {
    expect(look.status).toBe(status);
    if (progress === null) expect(look.progress).toBeNull();
    else expect(look.progress).toBeCloseTo(progress, 6);
  });

  it.each([
    [0, "less than a minute left"],
    [59.4, "less than a minute left"],
    [80, "about 1 min 20 s left"],
    [124, "about 2 min left"],
    [3599, "about 1 h left"],
    [3600, "about 1 h left"],
    [3900, "about 1 h 5 min left"],
  ])("tells %s seconds as %j", (seconds, text) => {
    expect(remainingText(seconds)).toBe(text);
  });
});

describe("reading a run's polls", () => {
  const transcribing = (done: number, total = 600): TranscriptionProgress => ({
    engine: whisper,
    download: { stage: "download", model: "small", done: 1, total: 1 },
    transcribe: { stage: "transcribe", done, total },
    finished: false,
  });

  it("estimates from the rate since recognition began, once a few seconds of audio are done", () => {
    const read = createProgressReader("small");
    // The download's figures no longer count once recognition has begun.
    expect(read(transcribing(100), 1_000).status).toBe("Transcribing audio: 16 %");
    expect(read(transcribing(104), 3_000).status).toBe("Transcribing audio: 17 %");
    // 60 s of audio in 10 s: the 440 s left take some 73 s.
    expect(read(transcribing(160), 11_000).status).toBe("Transcribing audio: 26 % · about 1 min 10 s left");
  });

  it("never estimates a negative time when the script reports more than the total", () => {
    const read = createProgressReader("small");
    read(transcribing(0, 60), 0);
    expect(read(transcribing(70, 60), 5_000).status).toBe(
      "Transcribing audio: 100 % · less than a minute left",
    );
  });

  it("shows the download before recognition, and the start before anything", () => {
    const read = createProgressReader("small");
    const nothing: TranscriptionProgress = {
      engine: null,
      download: null,
      transcribe: null,
      finished: false,
    };
    expect(read(nothing, 0).status).toBe("Checking small model...");
    const downloading = {
      ...nothing,
      download: { stage: "download" as const, model: "small", done: 0, total: 0 },
    };
    expect(read(downloading, 0).status).toBe("Downloading small model: 0.0 MB");
  });
});

describe("what the engine event tells", () => {
  it.each([
    ["no event", null, ""],
    ["Whisper without a note", whisper, ""],
    [
      "a fallback whose note gives only the reason",
      builtIn("faster-whisper is not installed"),
      "Using the built-in recogniser (pocketsphinx): faster-whisper is not installed",
    ],
    [
      "a fallback whose note names it",
      builtIn("faster-whisper is not installed: using the built-in recogniser (English only)"),
      "faster-whisper is not installed: using the built-in recogniser (English only)",
    ],
    ["a blank note", builtIn("  "), ""],
  ])("the note for %s", (_case, engine, text) => {
    expect(engineNoteText(engine)).toBe(text);
  });

  it.each([
    ["no event (an older script)", null, "base"],
    ["Whisper", whisper, "small"],
    ["the built-in recogniser", builtIn("why"), "pocketsphinx"],
  ])("records the model of %s", (_case, engine, model) => {
    expect(producedModel("base", engine)).toBe(model);
  });

  it.each([
    ["base", "WHISPER BASE"],
    ["large-v3", "WHISPER LARGE-V3"],
    ["pocketsphinx", "BUILT-IN (POCKETSPHINX)"],
  ])("badges %s as %s", (model, badge) => {
    expect(modelBadgeText(model)).toBe(badge);
  });

  it.each([
    ['Speech model "base" could not be downloaded: network unreachable', true],
    ['Transcription failed. Stderr: Speech model "large-v3" could not be loaded: out of memory', true],
    ["Speech model could not be downloaded", false],
    ["Transcription timed out after 3600 seconds", false],
  ])("offers the built-in recogniser after %j: %s", (failure, offered) => {
    expect(offersBuiltInRecogniser(failure)).toBe(offered);
  });
});

// Transcription through the real window: the page invokes `transcribe_audio`, the host runs
// transcribe.py on a generated speech clip, and the words come back in order with their times.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  click,
  fileMenu,
  messageBox,
  noDialog,
  transcriptHeader,
  waitForText,
} from "../lib/editor.mjs";
import { wordErrorRate } from "../lib/wordErrorRate.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";
import { REAL_SPEECH, realSpeechSkip } from "../lib/fixtures.mjs";

const SPOKEN =
  "The quick brown fox jumps over the lazy dog. We will meet at the station at seven in the morning.";

/** Clear synthetic speech (flite) muxed with a still picture into a small H.264/AAC video. */
function makeSpeechVideo(folder) {
  const speech = path.join(folder, "speech.wav");
  execFileSync("flite", ["-voice", "slt", "-t", SPOKEN, "-o", speech]);
  // A name with a space and non-ASCII letters, to carry the path through bridge, host and script.
  const video = path.join(folder, "Vortrag über Füchse.mp4");
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "color=c=gray:s=160x120:r=10", "-i", speech, "-shortest",
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", video,
  ]);
  const duration = Number(
    execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", video], {
      encoding: "utf8",
    }),
  );
  return { video, duration };
}

function assertTimedWords(words, duration, where) {
  assert.ok(words.length > 0, `${where}: no words`);
  let previousStart = 0;
  for (const word of words) {
    assert.deepEqual(
      Object.keys(word),
      ["word", "start", "end", "confidence"],
      `${where}: ${JSON.stringify(word)}`,
    );
    assert.ok(
      word.start >= previousStart,
      `${where}: "${word.word}" starts at ${word.start}, before ${previousStart}`,
    );
    assert.ok(
      word.start <= word.end && word.end <= duration + 0.05,
      `${where}: "${word.word}" ${word.start}–${word.end}`,
    );
    assert.ok(word.confidence >= 0 && word.confidence <= 1, `${where}: confidence ${word.confidence}`);
    previousStart = word.start;
  }
}

describe("transcribe_audio from the page", { skip: speechModelsSkip() }, () => {
  let app;
  let clip;
  before(async () => {
    const folder = path.join(os.homedir(), "e2e-speech");
    mkdirSync(folder, { recursive: true });
    clip = makeSpeechVideo(folder);
    app = await launchApp();
    // Recognition runs for several seconds inside one script call; WebDriver's default limit is 30 s.
    await app.driver.manage().setTimeouts({ script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  it("returns the spoken words in order, with segments that hold them", async () => {
    const answer = await invoke(app, "transcribe_audio", { filePath: clip.video, modelName: "base" });
    assert.equal(answer.ok, true, answer.error);
    const { words, segments, language } = answer.value;
    assert.deepEqual(Object.keys(answer.value), ["words", "segments", "language"]);
    assert.equal(language, "en");
    const heard = words.map((w) => w.word).join(" ");
    const rate = wordErrorRate(SPOKEN, heard);
    assert.ok(rate <= 0.25, `word error rate ${rate.toFixed(2)}: heard "${heard}"`);
    assertTimedWords(words, clip.duration, "words");

    assert.ok(segments.length > 0);
    let previousEnd = 0;
    for (const segment of segments) {
      assert.ok(Number.isInteger(segment.id) && segment.id >= 0, `segment id ${segment.id}`);
      assert.ok(segment.start >= previousEnd - 0.01 && segment.start <= segment.end, JSON.stringify(segment));
      assertTimedWords(segment.words, clip.duration, `segment ${segment.id}`);
      previousEnd = segment.end;
    }
    assert.deepEqual(
      segments.flatMap((s) => s.words.map((w) => w.word)),
      words.map((w) => w.word),
    );
  });

  it("reports a missing file with the script's exit status and outputs", async () => {
    const missing = path.join(os.homedir(), "e2e-speech", "nowhere.mp4");
    const answer = await invoke(app, "transcribe_audio", {
      filePath: missing,
      modelName: "base",
      language: "en",
    });
    assert.equal(answer.ok, false);
    assert.match(answer.error, /^Python script failed: exit status: 1\nStdout: \nStderr: /);
    assert.ok(answer.error.includes(missing), answer.error);
  });

  it("shows why an unreadable file failed beneath the failure, selectable for copying", async () => {
    const notes = path.join(os.homedir(), "e2e-speech", "notes.mp4");
    writeFileSync(notes, "not a recording\n");
    await answerNextDialog(app, notes);
    await click(app, "Open File");
    const text = await messageBox(app, 120000);
    assert.match(text, /^Transcription failed\. Check the console for details\./);
    const detail = await app.run(`
      const box = document.querySelector("[role='dialog'] [aria-label='Details']");
      const style = getComputedStyle(box);
      return { text: box.textContent, select: style.webkitUserSelect || style.userSelect };
    `);
    assert.match(detail.text, /Invalid data found when processing input/);
    assert.equal(detail.select, "text");
    await click(app, "OK");
    await noDialog(app);
  });
});

const JFK = REAL_SPEECH;
const JFK_WORDS =
  "And so my fellow Americans, ask not what your country can do for you, ask what you can do for your country.";

/** The processing view's status and percentage, or null when it is not shown. */
function processingState(app) {
  return app.run(`
    const view = document.querySelector(".processing");
    if (!view) return null;
    return {
      status: view.querySelector(".processing__status")?.textContent ?? "",
      percent: view.querySelector(".processing__percent")?.textContent ?? null,
    };
  `);
}

/** Samples the processing view until it goes away; resolves every state seen. */
async function watchProcessing(app, timeout = 180000) {
  const seen = [];
  const deadline = Date.now() + timeout;
  for (;;) {
    const state = await processingState(app);
    if (state === null && seen.length > 0) return seen;
    if (state !== null) seen.push(state);
    if (Date.now() > deadline) throw new Error(`transcription did not end: ${JSON.stringify(seen.at(-1))}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function runningTranscriptions() {
  const found = spawnSync("pgrep", ["-f", "transcribe\\.py"], { encoding: "utf8" });
  return found.stdout.trim();
}

describe("transcribing in the window with Whisper", { skip: speechModelsSkip() || realSpeechSkip() }, () => {
  let app;
  let folder;
  before(async () => {
    folder = path.join(os.homedir(), "e2e-whisper");
    mkdirSync(folder, { recursive: true });
    app = await launchApp();
    await app.driver.manage().setTimeouts({ script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  it("transcribes the real recording with the default model, showing its progress", async () => {
    // A minute of the speech, so recognition runs long enough to be watched.
    const minute = path.join(folder, "speech minute.flac");
    execFileSync("ffmpeg", ["-nostdin", "-v", "error", "-y", "-stream_loop", "5", "-i", JFK, minute]);
    await answerNextDialog(app, minute);
    await click(app, "Open File");
    const seen = await watchProcessing(app);
    const percents = seen.map((s) => s.percent).filter(Boolean);
    assert.ok(
      seen.some((s) => /^Transcribing audio: \d+ %/.test(s.status)) && percents.length > 0,
      JSON.stringify(seen),
    );
    const header = await transcriptHeader(app);
    assert.match(header, /WHISPER BASE/i);
    const words = await app.run(
      `return [...document.querySelectorAll(".transcript-list")].map((l) => l.textContent).join(" ")`,
    );
    const first = words.split(/\s+/).filter(Boolean).slice(0, 22).join(" ");
    assert.ok(wordErrorRate(JFK_WORDS, first) <= 0.15, `heard "${first}"`);
  });

  it("cancels a running transcription and leaves the document as it was", async () => {
    const long = path.join(folder, "long talk.flac");
    execFileSync("ffmpeg", [
      "-nostdin",
      "-v",
      "error",
      "-y",
      "-stream_loop",
      "-1",
      "-i",
      JFK,
      "-t",
      "1800",
      long,
    ]);
    await answerNextDialog(app, long);
    await fileMenu(app, "Open File");
    await click(app, "Don't Save"); // the transcript of the test before is not kept
    await app.driver.wait(
      async () => /^Transcribing audio/.test((await processingState(app))?.status ?? ""),
      120000,
      "recognition never began",
    );
    await click(app, "Cancel");
    await app.driver.wait(async () => (await processingState(app)) === null, 15000, "the view stayed");
    await noDialog(app);
    await waitForText(app, "No transcript yet");
    await app.driver.wait(async () => runningTranscriptions() === "", 10000, "transcribe.py still runs");
  });

  it("names a model that cannot be downloaded", async () => {
    const answer = await invoke(app, "transcribe_audio", { filePath: JFK, modelName: "small" });
    assert.equal(answer.ok, false);
    assert.match(answer.error, /Speech model "small" could not be downloaded: /);
  });
});

// Transcription through the real window: the page invokes `transcribe_audio`, the host runs
// transcribe.py on a generated speech clip, and the words come back in order with their times.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../lib/app.mjs";
import { answerNextDialog, click, messageBox, noDialog } from "../lib/editor.mjs";
import { wordErrorRate } from "../lib/wordErrorRate.mjs";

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

describe("transcribe_audio from the page", () => {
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

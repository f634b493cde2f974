// What is heard is what is exported, in the real window with the real processing service: a
// recording with a 5 s jingle before the speech and a 5 s tone after it is transcribed, three
// words in the middle are cut, and the exported file, the player's preview played through and
// the adjusted timeline all last the same, to the frame. The lead-in and the tail are played
// and kept, the one cut stretch is the only thing skipped.
//
// QUILLORA_E2E_SHOTS=<folder> saves screenshots (import -window root) there: the player over
// the lead-in and the adjusted timeline.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  click,
  exportFinished,
  openExportPanel,
  openTranscribed,
  transcriptHeader,
} from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";
import { REAL_SPEECH, realSpeechSkip } from "../lib/fixtures.mjs";

const FRAME = 1 / 25;
const LEAD_SECONDS = 5;
const TAIL_SECONDS = 5;
const TRANSCRIPTION_TIMEOUT_MS = 120000;
const EXPORT_TIMEOUT_MS = 120000;
const TIMEOUT_MS = 15000;
const JFK = REAL_SPEECH;
/** Two positions further apart than this, one frame after the other, are a jump, not playing. */
const JUMP_SECONDS = 0.3;

/** A jingle, the speech and an outro tone under the test picture, as an H.264/AAC mp4. */
function makeEpisode(folder) {
  const file = path.join(folder, "episode.mp4");
  const graph =
    "[0:a]aresample=48000,volume=0.3[lead];[1:a]aresample=48000,aformat=channel_layouts=mono[speech];" +
    "[2:a]aresample=48000,volume=0.3[tail];[lead][speech][tail]concat=n=3:v=0:a=1[sound]";
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", `sine=frequency=660:sample_rate=48000:duration=${LEAD_SECONDS}`,
    "-i", JFK,
    "-f", "lavfi", "-i", `sine=frequency=440:sample_rate=48000:duration=${TAIL_SECONDS}`,
    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
    "-filter_complex", graph, "-map", "3:v", "-map", "[sound]",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", file,
  ]);
  return file;
}

/** The length of the file's picture, from its frame count. */
function pictureSeconds(file) {
  const text = execFileSync("ffprobe", [
    "-v", "error", "-select_streams", "v:0", "-count_frames",
    "-show_entries", "stream=nb_read_frames,r_frame_rate", "-of", "json", file,
  ], { encoding: "utf8" }); // prettier-ignore
  const [stream] = JSON.parse(text).streams;
  const [num, den] = stream.r_frame_rate.split("/").map(Number);
  return Number(stream.nb_read_frames) / (num / den);
}

/** The input canvas's view figures: the display total and the time outside cut slivers. */
function timelineTotals(app) {
  return app.run(`
    const data = document.querySelector("canvas[aria-label='Waveform']")?.dataset ?? {};
    return { display: Number(data.displayTotal ?? NaN), kept: Number(data.keptTotal ?? NaN) };
  `);
}

async function screenshot(name) {
  const folder = process.env.QUILLORA_E2E_SHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await new Promise((resolve) => setTimeout(resolve, 500)); // let the window paint
  execFileSync("import", ["-window", "root", path.join(folder, `${name}.png`)]);
}

const wordStart = (app, index) =>
  app.run(`return Number(document.getElementById("word-" + args[0]).title.split("s —")[0]);`, index);

describe(
  "what the player previews is what the export writes",
  { skip: speechModelsSkip() || realSpeechSkip() },
  () => {
    let service;
    let app;
    let folder;
    let episode;
    let wordCount;

    before(async () => {
      folder = path.join(os.homedir(), "e2e-preview-export");
      mkdirSync(folder, { recursive: true });
      episode = makeEpisode(folder);
      service = await startProcessingService();
      app = await launchApp();
      // Playing the whole edit runs inside one script call; WebDriver's default limit is 30 s.
      await app.driver.manage().setTimeouts({ script: 120000 });
      await openTranscribed(app, episode, TRANSCRIPTION_TIMEOUT_MS);
      await app.driver.wait(until.elementLocated(By.id("word-0")), TIMEOUT_MS, "no word boxes");
      wordCount = await app.run(`return document.querySelectorAll("[data-word-index]").length;`);
      assert.ok(wordCount >= 12, `only ${wordCount} words recognised`);
      await app.driver.wait(
        until.elementLocated(By.css("canvas[aria-label='Waveform']")),
        TIMEOUT_MS,
        "the waveform never showed",
      );
    });

    after(async () => {
      if (app) await invoke(app, "delete_autosave", {});
      await app?.quit();
      await service?.stop();
    });

    it("plays the lead-in before the first word", async () => {
      const firstWord = await wordStart(app, 0);
      assert.ok(firstWord > LEAD_SECONDS - 0.5, `the first word starts at ${firstWord} s, inside the jingle`);
      const shown = await app.run(`
      const video = document.querySelector(".player video");
      if (video.readyState < 1) await new Promise((resolve) => video.addEventListener("loadedmetadata", resolve, { once: true }));
      video.currentTime = 2.5;
      await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
      await new Promise((resolve) => setTimeout(resolve, 300));
      return { position: video.currentTime, time: document.querySelector(".player__time")?.textContent };
    `);
      // A seek into a stretch the export drops would move on to the next kept one.
      assert.ok(Math.abs(shown.position - 2.5) < 0.05, `the player moved to ${shown.position} s`);
      assert.match(shown.time, /^0:02 \/ 0:2\d$/);
      await screenshot("player-lead-in");
    });

    it("exports, previews and shows on the adjusted timeline the same length, with one cut", async () => {
      // Cut three words from the middle with the mouse and Delete.
      const middle = Math.floor(wordCount / 2);
      const box = (index) => app.driver.findElement(By.id(`word-${index}`));
      await app.driver
        .actions()
        .move({ origin: await box(middle - 1) })
        .press()
        .move({ origin: await box(middle) })
        .move({ origin: await box(middle + 1) })
        .release()
        .perform();
      await app.driver.actions().sendKeys(Key.DELETE).perform();
      await app.driver.wait(
        async () => /1 cuts/.test(await transcriptHeader(app)),
        TIMEOUT_MS,
        "the words were not cut",
      );

      // The preview: play the edit from the start to the end, reading the position every frame.
      const played = await app.run(`
      const video = document.querySelector(".player video");
      video.currentTime = 0;
      await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
      const seen = [];
      let sampling = true;
      const sample = () => {
        seen.push(video.currentTime);
        if (sampling) requestAnimationFrame(sample);
      };
      const ended = new Promise((resolve) => video.addEventListener("ended", resolve, { once: true }));
      requestAnimationFrame(sample);
      await video.play();
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 60000))]);
      sampling = false;
      seen.push(video.currentTime);
      return { seen, ended: video.ended, duration: video.duration };
    `);
      assert.equal(played.ended, true, `playback stopped at ${played.seen.at(-1)} s`);
      let previewSeconds = 0;
      const jumps = [];
      for (let i = 1; i < played.seen.length; i++) {
        const step = played.seen[i] - played.seen[i - 1];
        if (step >= 0 && step < JUMP_SECONDS) previewSeconds += step;
        else jumps.push([played.seen[i - 1], played.seen[i]]);
      }
      // One stretch is skipped: the cut words with the pauses around them. The lead-in before
      // it and the tail after it are played.
      assert.equal(jumps.length, 1, `jumps: ${JSON.stringify(jumps)}`);
      const [[from, to]] = jumps;
      assert.ok(from > LEAD_SECONDS && to < played.duration - TAIL_SECONDS, `the jump ${from}–${to}`);
      assert.ok(played.seen[0] < 0.1, `playback began at ${played.seen[0]} s`);

      // The adjusted timeline squeezes the same stretch into one sliver.
      await (
        await app.driver.findElement(By.xpath("//label[contains(., 'Show adjusted timeline')]"))
      ).click();
      await app.driver.wait(
        async () => (await timelineTotals(app)).kept < played.duration - (to - from) / 2,
        TIMEOUT_MS,
        "the adjusted view kept the cut's length",
      );
      const totals = await timelineTotals(app);
      assert.ok(
        totals.display - totals.kept <= 0.08 + 1e-3,
        `more than one sliver: ${JSON.stringify(totals)}`,
      );
      await screenshot("adjusted-timeline");

      // The export.
      const panel = await openExportPanel(app);
      const output = path.join(folder, "episode_edited.mp4");
      await answerNextDialog(app, output);
      await click(app, "Export Video", { within: panel });
      await app.driver.wait(
        until.elementLocated(By.css(".export-progress")),
        TIMEOUT_MS,
        "no progress block",
      );
      await exportFinished(app, EXPORT_TIMEOUT_MS);
      assert.deepEqual(
        await app.driver.findElements(By.css(".export-error")),
        [],
        "the panel shows an error",
      );
      const exportSeconds = pictureSeconds(output);

      const lengths = `export ${exportSeconds} s, preview ${previewSeconds} s, adjusted timeline ${totals.kept} s`;
      console.log(`${lengths}; skipped ${from}–${to} s of ${played.duration} s`);
      assert.ok(Math.abs(exportSeconds - previewSeconds) <= FRAME, lengths);
      assert.ok(Math.abs(exportSeconds - totals.kept) <= FRAME, lengths);
      assert.ok(Math.abs(previewSeconds - totals.kept) <= FRAME, lengths);
      // What was skipped is all that is missing: the lead-in and the tail are in the file.
      assert.ok(Math.abs(played.duration - (to - from) - exportSeconds) <= 2 * FRAME, lengths);
    });
  },
);

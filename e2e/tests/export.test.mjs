// The export panel in the real window with the real processing service: a generated
// recording with two cuts, a mute and a speed zone exported through the panel and checked
// with ffprobe, the progress block's values, a cancelled export that leaves no file, the
// transcript written as plain text and as subtitles timed on the edited video, and the edit
// saved as a Shotcut timeline.
//
// QUILLORA_E2E_SHOTS=<folder> saves screenshots of the panel (import -window root) there.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, until } from "selenium-webdriver";
import { invoke, launchApp, SERVICE_SECRET } from "../lib/app.mjs";
import {
  answerNextDialog,
  click,
  exportFinished,
  fileMenu,
  openExportPanel,
  screenshot,
  waitForText,
} from "../lib/editor.mjs";
import { makeToneClip } from "../lib/media.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { REAL_SPEECH, realSpeechSkip } from "../lib/fixtures.mjs";

const SOURCE_SECONDS = 12;
const FRAME = 1 / 25;
const EXPORT_TIMEOUT_MS = 120000;
const PANEL = "//aside[@data-panel='export']";

// Words w0..w11, word i from i + 0.1 to i + 0.9 s. Cuts remove w2, w3 and w7; the mute
// silences 5.0–5.5 s; the speed zone plays 9–11 s twice as fast.
const WORDS = Array.from({ length: 12 }, (_, i) => ({
  word: `w${i}`,
  start: i + 0.1,
  end: i + 0.9,
  confidence: 0.9,
}));
// Kept: 0–1.9 (the lead-in before w0 included), 4.1–6.9 and 8.1–12 (the tail after w11
// included), 8.6 s; the speed zone takes 1 s of it away.
const EXPECTED_SECONDS = 1.9 + 2.8 + 3.9 - 1;

function writeProject(folder, videoPath) {
  const file = path.join(folder, "talk.qprj");
  const now = new Date().toISOString();
  const project = {
    version: 1,
    videoPath,
    words: WORDS,
    segments: [
      {
        id: 0,
        start: 0.1,
        end: 11.9,
        text: WORDS.map((w) => w.word).join(" "),
        words: WORDS,
      },
    ],
    cutRanges: [
      { id: "cut_1", start: 2.0, end: 4.0 },
      { id: "cut_2", start: 7.0, end: 8.0 },
    ],
    muteRanges: [{ id: "mute_3", start: 5.0, end: 5.5 }],
    gainRanges: [],
    speedRanges: [{ id: "speed_4", start: 9.0, end: 11.0, speed: 2 }],
    globalGainDb: 0,
    silenceTrimGroups: [],
    timelineMarkers: [],
    language: "en",
    createdAt: now,
    modifiedAt: now,
    zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
    additionalClips: [],
  };
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

function probe(file) {
  const text = execFileSync("ffprobe", [
    "-v", "error", "-show_entries", "format=duration:stream=codec_type,width,height,duration,sample_rate",
    "-of", "json", file,
  ], { encoding: "utf8" }); // prettier-ignore
  return JSON.parse(text);
}

/** The mean volume (dB) of the file's sound from `start` for `length` seconds. */
function meanVolume(file, start, length) {
  const run = spawnSync("ffmpeg", [
    "-nostdin", "-hide_banner", "-ss", String(start), "-t", String(length), "-i", file,
    "-af", "volumedetect", "-vn", "-f", "null", "-",
  ], { encoding: "utf8" }); // prettier-ignore
  const found = /mean_volume: (-?[\d.]+|-inf) dB/.exec(run.stderr);
  if (run.status !== 0 || !found) throw new Error(`ffmpeg could not measure ${file}: ${run.stderr}`);
  return found[1] === "-inf" ? -Infinity : Number(found[1]);
}

/** Starts collecting the progress block's percentages and stages in the page. */
function watchProgress(app) {
  return app.run(`
    window.__exportProgress = { percents: [], stages: [] };
    const observer = new MutationObserver(() => {
      const percent = document.querySelector(".export-progress__percent")?.textContent;
      const stage = document.querySelector(".export-progress .export-hint")?.textContent;
      const seen = window.__exportProgress;
      if (percent && seen.percents.at(-1) !== percent) seen.percents.push(percent);
      if (stage && seen.stages.at(-1) !== stage) seen.stages.push(stage);
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  `);
}

const progressSeen = (app) => app.run("return window.__exportProgress;");

async function chooseOption(app, label, value) {
  const select = await app.driver.findElement(By.xpath(`${PANEL}//label[normalize-space(.)="${label}"]`));
  const id = await select.getAttribute("for");
  await app.run(
    `const select = document.getElementById(args[0]);
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
     setter.call(select, args[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    id,
    value,
  );
}

async function toggleCheck(app, label) {
  await app.driver
    .findElement(By.xpath(`${PANEL}//label[normalize-space(.)="${label}"]/input[@type="checkbox"]`))
    .click();
}

/** The service and the window with the project of `recording` (the words above) loaded. */
async function openProject(folder, recording) {
  const project = writeProject(folder, recording);
  const service = await startProcessingService();
  const app = await launchApp();
  await answerNextDialog(app, project);
  await fileMenu(app, "Load Project");
  await waitForText(app, "12 words");
  return { service, app };
}

async function closeProject({ service, app }) {
  if (app) await invoke(app, "delete_autosave", {});
  await app?.quit();
  await service?.stop();
}

describe("the export panel with the processing service", () => {
  let service;
  let app;
  let folder;
  let recording;

  before(async () => {
    folder = path.join(os.homedir(), "e2e-export");
    mkdirSync(folder, { recursive: true });
    recording = makeToneClip(path.join(folder, "talk.mp4"), SOURCE_SECONDS);
    ({ service, app } = await openProject(folder, recording));
    await openExportPanel(app);
    await screenshot("export-panel");
  });

  after(() => closeProject({ service, app }));

  it("renders the edit: kept length after the speed change, with the mute silent", async () => {
    const output = path.join(folder, "talk_edited.mp4");
    await watchProgress(app);
    await answerNextDialog(app, output);
    await click(app, "Export Video", { within: PANEL });
    await app.driver.wait(until.elementLocated(By.css(".export-progress")), 10000, "no progress block");
    await screenshot("export-progress");
    await exportFinished(app, EXPORT_TIMEOUT_MS);
    assert.deepEqual(await app.driver.findElements(By.css(".export-error")), [], "the panel shows an error");

    const info = probe(output);
    const duration = Number(info.format.duration);
    assert.ok(
      Math.abs(duration - EXPECTED_SECONDS) <= FRAME,
      `lasts ${duration} s, not ${EXPECTED_SECONDS} s`,
    );
    const video = info.streams.find((s) => s.codec_type === "video");
    assert.ok(
      Math.abs(Number(video.duration) - EXPECTED_SECONDS) <= FRAME,
      `picture lasts ${video.duration} s`,
    );
    // The mute (source 5.0–5.5) lies at 1.9 + 0.9 = 2.8 s of the output; the tone around it is loud.
    const muted = meanVolume(output, 2.85, 0.4);
    const heard = meanVolume(output, 2.0, 0.4);
    assert.ok(muted < -50, `the mute stretch is at ${muted} dB`);
    assert.ok(heard > -30, `the tone before it is at ${heard} dB`);

    const { percents, stages } = await progressSeen(app);
    const values = percents.map((text) => Number(text.replace("%", "")));
    assert.ok(values.length > 0, "no progress was shown");
    assert.ok(
      values.every((value) => value >= 0 && value <= 100),
      `progress values: ${percents.join(", ")}`,
    );
    assert.ok(stages.length > 0, "no stage was shown");
  });

  // The fast export re-encodes because of the cuts; the resolution list is hidden in fast
  // mode, so the re-encode keeps the source's 320x240 rather than scaling to its 1080p.
  it("keeps the source's frame size when a fast export has to re-encode", () => {
    const video = probe(path.join(folder, "talk_edited.mp4")).streams.find((s) => s.codec_type === "video");
    assert.deepEqual([video.width, video.height], [320, 240]);
  });

  // Closing the /export request makes the service stop ffmpeg and drop its temporary file.
  it("cancels a long export and leaves no file behind", async () => {
    const output = path.join(folder, "cancelled.webm");
    const before = readdirSync(folder).sort();
    // WebM re-encoded at 4K makes the render last seconds past its first progress report, so
    // Cancel lands before it ends: on a machine of 15 cores MP4 at 4K ended 0.6-1.0 s after it
    // (at times before the cancel took effect), WebM 6.6-6.8 s after.
    await app.driver
      .findElement(By.xpath(`${PANEL}//*[@role='radio'][.//span[normalize-space(.)='Re-encode']]`))
      .click();
    // Re-encoding starts at the recording's own size; 4K is chosen, never a silent default.
    const resolution = await app.driver.findElement(
      By.xpath(`${PANEL}//select[@id=//label[.="Resolution"]/@for]`),
    );
    assert.equal(await resolution.getAttribute("value"), "source");
    assert.ok(
      await app.driver
        .findElements(By.xpath(`${PANEL}//option[.="Source (320×240)"]`))
        .then((found) => found.length === 1),
      "the source's size is not named",
    );
    await chooseOption(app, "Resolution", "4k");
    await screenshot("export-upscale");
    await chooseOption(app, "Format", "webm");
    await answerNextDialog(app, output);
    await click(app, "Export Video", { within: PANEL });
    await app.driver.wait(
      async () => {
        const shown = await app.driver.findElements(By.css(".export-progress__percent"));
        return shown.length > 0 && Number((await shown[0].getText()).replace("%", "")) > 0;
      },
      EXPORT_TIMEOUT_MS,
      "the long export never reported progress",
    );
    await click(app, "Cancel", { within: PANEL });
    await waitForText(app, "Export cancelled. No file was written.", 30000);
    await exportFinished(app, 5000);
    const answer = await fetch("http://127.0.0.1:8000/export/progress", {
      headers: { "X-Quillora-Secret": SERVICE_SECRET },
    });
    const progress = await answer.json();
    assert.equal(answer.status, 200, `the progress request was refused: ${JSON.stringify(progress)}`);
    assert.equal(progress.running, false);
    assert.equal(existsSync(output), false, "the cancelled export left its file");
    assert.deepEqual(readdirSync(folder).sort(), before, "the cancelled export left something in the folder");
  });

  // A podcast from the video: MP3 drops the picture and goes through the same sound graph,
  // loudness normalisation included.
  it("exports the edit as an MP3 podcast: sound only, the kept length, at the loudness target", async () => {
    const output = path.join(folder, "talk_edited.mp3");
    await chooseOption(app, "Format", "mp3");
    await toggleCheck(app, "Normalize loudness");
    await chooseOption(app, "Loudness target", "-16");
    await screenshot("export-podcast");
    await answerNextDialog(app, output);
    await click(app, "Export Video", { within: PANEL });
    await waitForText(app, `Exported to ${output}`, EXPORT_TIMEOUT_MS);
    await toggleCheck(app, "Normalize loudness");

    const info = probe(output);
    assert.deepEqual(
      info.streams.map((s) => s.codec_type),
      ["audio"],
    );
    // The samples a player plays (the MP3's own duration counts whole frames and the encoder delay).
    const played = spawnSync("ffmpeg", [
      "-nostdin", "-hide_banner", "-i", output, "-af",
      "ebur128,astats=metadata=1,ametadata=print:key=lavfi.astats.Overall.Number_of_samples",
      "-f", "null", "-",
    ], { encoding: "utf8" }); // prettier-ignore
    const summary = played.stderr.slice(played.stderr.lastIndexOf("Summary:"));
    const integrated = Number(/I:\s+(-?[\d.]+) LUFS/.exec(summary)[1]);
    assert.ok(Math.abs(integrated + 16) <= 1, `integrated loudness ${integrated} LUFS`);
    const counts = [...played.stderr.matchAll(/Number_of_samples=([\d.]+)/g)];
    const seconds = Number(counts.at(-1)[1]) / Number(info.streams[0].sample_rate);
    assert.ok(
      Math.abs(seconds - EXPECTED_SECONDS) <= 1024 / Number(info.streams[0].sample_rate),
      `plays ${seconds} s, not ${EXPECTED_SECONDS} s`,
    );
  });

  it("writes WebVTT captions beside the video, under a free name", async () => {
    const output = path.join(folder, "talk_captioned.mp4");
    writeFileSync(path.join(folder, "talk_captioned.vtt"), "mine");
    await chooseOption(app, "Format", "mp4");
    await chooseOption(app, "Captions", "sidecar-vtt");
    await screenshot("export-captions-vtt");
    await answerNextDialog(app, output);
    await click(app, "Export Video", { within: PANEL });
    const captions = path.join(folder, "talk_captioned (2).vtt");
    await waitForText(app, `captions written to ${captions}`, EXPORT_TIMEOUT_MS);
    await chooseOption(app, "Captions", "none");
    assert.ok(
      readFileSync(captions, "utf8").startsWith("WEBVTT\n\n00:00:00.100 --> "),
      "not WebVTT on the output",
    );
    assert.equal(readFileSync(path.join(folder, "talk_captioned.vtt"), "utf8"), "mine");
  });

  it("writes the transcript as plain text and as subtitles timed on the edited video", async () => {
    const text = path.join(folder, "talk_transcript.txt");
    await answerNextDialog(app, text);
    await click(app, "Export", { within: PANEL });
    await app.driver.wait(() => existsSync(text), 10000, "no transcript file");
    assert.equal(readFileSync(text, "utf8"), "w0 w1 w4 w5 w6 w8 w9 w10 w11");

    const subtitles = path.join(folder, "talk_edited.srt");
    await chooseOption(app, "Transcript format", "edited-srt");
    await answerNextDialog(app, subtitles);
    await click(app, "Export", { within: PANEL });
    await app.driver.wait(() => existsSync(subtitles), 10000, "no subtitle file");
    // Cues break at each cut; w0 starts after the lead-in; w9–w11 play at double speed. The
    // times are the exported file's: its pieces hold whole 25 fps frames (the first 47, so w1
    // ends with it at 1.88 s), and each piece reads from the frame nearest its cut.
    assert.equal(
      readFileSync(subtitles, "utf8"),
      [
        "1", "00:00:00,100 --> 00:00:01,880", "w0 w1", "",
        "2", "00:00:01,900 --> 00:00:04,700", "w4 w5 w6", "",
        "3", "00:00:04,740 --> 00:00:07,540", "w8 w9 w10 w11", "",
      ].join("\n"), // prettier-ignore
    );
    await screenshot("export-transcript");
  });

  it("saves the edit as a Shotcut timeline whose track plays the kept stretches", async () => {
    const timeline = path.join(folder, "talk_edited.mlt");
    await answerNextDialog(app, timeline);
    await click(app, "Save Timeline...", { within: PANEL });
    await waitForText(app, `Timeline saved to ${timeline}`);
    await screenshot("export-timeline");

    const xml = readFileSync(timeline, "utf8");
    assert.match(xml, /^<\?xml [^>]*\?>\s*<mlt [^>]*producer="main_bin"/);
    assert.match(xml, /<property name="shotcut">1<\/property>/, "Shotcut opens it as a clip, not a project");
    assert.ok(
      xml.includes(`<property name="resource">${recording}</property>`),
      "the producer reads another file",
    );
    const entries = [
      ...xml.matchAll(/<entry producer="([^"]+)" in="(\d+)" out="(\d+)"(?:\s*\/>|>([\s\S]*?)<\/entry>)/g),
    ]
      .map(([, producer, first, last, body = ""]) => ({
        producer,
        first: Number(first),
        last: Number(last),
        muted: /name="level">-96</.test(body),
      }))
      .filter(({ producer }) => producer.startsWith("recording")); // not the black background
    // Source seconds of each kept stretch: 4.1–6.9 split around the mute, 8.1–12 around
    // the double-speed zone, read from the timewarp producer whose frame n is source frame 2n.
    const kept = [
      ["recording", 0, 1.9, false],
      ["recording", 4.1, 5.0, false],
      ["recording", 5.0, 5.5, true],
      ["recording", 5.5, 6.9, false],
      ["recording", 8.1, 9.0, false],
      ["recording_x2", 9.0 / 2, 11.0 / 2, false],
      ["recording", 11.0, 12.0, false],
    ];
    assert.deepEqual(
      entries.map(({ producer, muted }) => [producer, muted]),
      kept.map(([producer, , , muted]) => [producer, muted]),
    );
    // Stretches start and end on half frames here (4.1 s is frame 102.5): within a frame.
    entries.forEach(({ first, last }, i) => {
      const [, start, end] = kept[i];
      assert.ok(
        Math.abs(first - start / FRAME) <= 1 && Math.abs(last + 1 - end / FRAME) <= 1,
        `entry ${i} plays frames ${first}–${last}, not ${start}–${end} s`,
      );
    });
    const frames = entries.reduce((sum, { first, last }) => sum + last - first + 1, 0);
    assert.equal(frames, Math.round(EXPECTED_SECONDS / FRAME), "the timeline's length is not the export's");
  });

  it("saves the edit as a Kdenlive project whose track clips name the recording in its bin", async () => {
    const project = path.join(folder, "talk_edited.kdenlive");
    await chooseOption(app, "Timeline format", "kdenlive");
    await answerNextDialog(app, project);
    await click(app, "Save Timeline...", { within: PANEL });
    await waitForText(app, `Timeline saved to ${project}`);
    await screenshot("export-timeline-kdenlive");
    await chooseOption(app, "Timeline format", "mlt");

    const xml = readFileSync(project, "utf8");
    assert.match(xml, /<property name="kdenlive:docproperties.version">1.04<\/property>/);
    // Each clip's picture and sound, on a track each: 7 clips as in the Shotcut timeline.
    const clips = [
      ...xml.matchAll(
        /<entry producer="(audio1|video1)_recording[^"]*"[^>]*>\s*<property name="kdenlive:id">2</g,
      ),
    ];
    assert.equal(clips.length, 2 * 7);
  });
});

// A podcast recorded as sound only: the media pane shows its waveform where a video shows
// its picture, and the panel starts on a sound format.
describe("a sound-only recording", { skip: realSpeechSkip() }, () => {
  let service;
  let app;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-export-sound");
    mkdirSync(folder, { recursive: true });
    const recording = path.join(folder, "episode.flac");
    copyFileSync(REAL_SPEECH, recording);
    ({ service, app } = await openProject(folder, recording));
  });

  after(() => closeProject({ service, app }));

  it("shows the recording's waveform in the media pane, and the panel offers the podcast formats", async () => {
    // The overview draws once the timeline's waveform has arrived: count the painted pixels.
    await app.driver.wait(
      () =>
        app.run(`
          const canvas = document.querySelector(".sound-overview canvas");
          if (!canvas || canvas.width === 0) return false;
          const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
          let painted = 0;
          for (let i = 3; i < data.length; i += 4) if (data[i] > 0) painted++;
          return painted > data.length / 40;
        `),
      30000,
      "the media pane never drew the waveform",
    );
    assert.equal(await app.run(`return document.querySelector(".player video").hidden;`), true);
    await screenshot("sound-only-window");

    await openExportPanel(app);
    const formats = await app.run(
      `return [...document.querySelectorAll("aside[data-panel='export'] option")].map((o) => o.textContent);`,
    );
    for (const format of ["MP3 (Podcast audio)", "M4A (AAC audio)", "WAV (Uncompressed)"]) {
      assert.ok(formats.includes(format), `no ${format} among ${formats.join(", ")}`);
    }
    await chooseOption(app, "Format", "mp3");
    await screenshot("sound-only-export-panel");
  });
});

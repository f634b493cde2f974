// Import Transcript in the real window: a spoken clip is opened and transcribed, then an
// SRT file for it, chosen through the File menu, replaces the recognised words (after
// the unsaved-changes question), and a word of the imported transcript is cut.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { answerNextDialog, click, dialog, fileMenu, transcriptHeader } from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 60000;
const TIMEOUT_MS = 10000;
const SENTENCE = "good morning everyone and welcome to the weekly meeting";
// Styling, a BOM and CRLF line ends, as captioning services write them.
const SRT =
  "\uFEFF1\r\n00:00:00,200 --> 00:00:01,600\r\n<i>Good morning</i> everyone,\r\n\r\n" +
  "2\r\n00:00:01,600 --> 00:00:03,400\r\n{\\an8}and welcome to the\r\nweekly meeting.\r\n";
const IMPORTED = ["Good", "morning", "everyone,", "and", "welcome", "to", "the", "weekly", "meeting."];

const wordTexts = (app) =>
  app.run(`return [...document.querySelectorAll("[data-word-index]")].map((box) => box.textContent.trim());`);

describe("importing a transcript", { skip: speechModelsSkip() }, () => {
  let service;
  let app;
  let subtitles;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-transcript-import");
    mkdirSync(folder, { recursive: true });
    const speech = path.join(folder, "meeting.wav");
    execFileSync("flite", ["-t", SENTENCE, "-o", speech]);
    subtitles = path.join(folder, "meeting.srt");
    writeFileSync(subtitles, SRT);
    service = await startProcessingService();
    app = await launchApp();
    await answerNextDialog(app, speech);
    await click(app, "Open File");
    await app.driver.wait(
      async () => /[1-9]\d* words/.test(await transcriptHeader(app)),
      TRANSCRIPTION_TIMEOUT_MS,
      "the transcript never arrived",
    );
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("replaces the recognised words with the SRT's and cuts one of them", async () => {
    await answerNextDialog(app, subtitles);
    await fileMenu(app, "Import Transcript…");
    await dialog(app, "Save changes first?");
    await click(app, "Don't Save");
    await app.driver.wait(
      async () => JSON.stringify(await wordTexts(app)) === JSON.stringify(IMPORTED),
      TIMEOUT_MS,
      "the imported words are not shown",
    );
    assert.match(await transcriptHeader(app), /9 words/);

    // "welcome" is in the second cue (1.6 s to 3.4 s) after "and": 3 of the cue's 29
    // characters, so it starts at 1.6 + 1.8 × 3 / 29 ≈ 1.79 s.
    const welcome = await app.driver.wait(until.elementLocated(By.id("word-4")), TIMEOUT_MS);
    const start = Number((await welcome.getAttribute("title")).split("s —")[0]);
    assert.ok(Math.abs(start - 1.786) < 0.01, `"welcome" starts at ${start}`);
    await app.driver.actions().move({ origin: welcome }).click().perform();
    await app.driver.actions().sendKeys(Key.DELETE).perform();
    await app.driver.wait(
      async () => (await welcome.getAttribute("class")).split(" ").includes("word--zone-cut"),
      TIMEOUT_MS,
      "the imported word was not cut",
    );
    assert.match(await transcriptHeader(app), /9 words · 1 cuts/);
  });
});

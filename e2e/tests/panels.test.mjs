// The music, clips, settings and help panels in the real window: music chosen through the
// file dialog, two clips appended and reordered, a shortcut rebound and pressed, the
// confidence threshold underlining a word, a model listed and deleted from the cache, and
// the speech engine named by the real processing service.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  click,
  fileMenu,
  noDialog,
  transcriptHeader,
  waitForText,
} from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const TIMEOUT_MS = 15000;

/** A project on a two-second clip whose second word was heard with low confidence. */
function writeProject(folder) {
  const media = path.join(folder, "talk.wav");
  execFileSync("ffmpeg", ["-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=2", media]);
  const words = [
    { word: "clearly", start: 0.1, end: 0.5, confidence: 0.95 },
    { word: "mumbled", start: 0.6, end: 1.0, confidence: 0.4 },
    { word: "words", start: 1.1, end: 1.5, confidence: 0.9 },
  ];
  const project = {
    version: 1,
    videoPath: media,
    words,
    segments: [{ id: 0, start: 0.1, end: 1.5, text: "clearly mumbled words", words }],
    language: "en",
  };
  const file = path.join(folder, "panels.qprj");
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

/** A downloaded speech model as the Hugging Face cache lays it out. */
function writeFakeModel() {
  const hub = path.join(
    process.env.XDG_CACHE_HOME ?? path.join(os.homedir(), ".cache"),
    "huggingface",
    "hub",
  );
  // Not tiny or base: other suites of the run may hold those in the same cache.
  const model = path.join(hub, "models--Systran--faster-whisper-medium");
  mkdirSync(path.join(model, "snapshots", "abc123"), { recursive: true });
  writeFileSync(path.join(model, "snapshots", "abc123", "model.bin"), Buffer.alloc(2048));
  return model;
}

/** Visible text leaves out ellipsised names, so panels are read by their text content. */
const panelText = (app, name) =>
  app.run(`return document.querySelector('aside[aria-label="${name}"]')?.textContent ?? "";`);

const panel = (app, name) =>
  app.driver.wait(
    until.elementLocated(By.css(`aside[aria-label="${name}"]`)),
    TIMEOUT_MS,
    `no ${name} panel`,
  );

async function toolbar(app, label) {
  await click(app, label, { within: "//*[@role='toolbar']" });
}

describe("music, clips, settings and help panels", () => {
  const folder = path.join(os.homedir(), "e2e-panels");
  let app;
  let service;
  let modelFolder;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    const project = writeProject(folder);
    modelFolder = writeFakeModel();
    service = await startProcessingService();
    app = await launchApp();
    await answerNextDialog(app, project);
    await fileMenu(app, "Load Project");
    await app.driver.wait(
      async () => (await transcriptHeader(app)).includes("3 words"),
      TIMEOUT_MS,
      "the project did not load",
    );
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("loads background music through the file dialog and shows its name", async () => {
    const music = path.join(folder, "Calm Bed.mp3");
    await toolbar(app, "Bkg. Music");
    await answerNextDialog(app, music);
    await click(app, "Load Music File");
    await panel(app, "Background Music");
    await app.driver.wait(
      async () => (await panelText(app, "Background Music")).includes("Calm Bed.mp3"),
      TIMEOUT_MS,
      "the music's name never showed",
    );
    assert.match(await panelText(app, "Background Music"), /-10 dB[\s\S]*Auto-ducking/);
    const requests = await app.run("return window.quillora.automation.dialogRequests();");
    assert.deepEqual(requests.at(-1).filters[0], {
      name: "Audio Files",
      extensions: ["mp3", "wav", "m4a", "flac", "ogg", "aac", "wma"],
    });
  });

  it("appends two clips and reorders them", async () => {
    await toolbar(app, "Add Clips");
    for (const name of ["intro.mp4", "outro.mp4"]) {
      await answerNextDialog(app, path.join(folder, name));
      await click(app, "Add Clip");
      await waitForText(app, name);
    }
    const order = () =>
      app.run(`return [...document.querySelectorAll(".clip-row")].map((row) => row.textContent);`);
    assert.deepEqual(await order(), ["intro.mp4#1", "outro.mp4#2"]);
    await app.driver.findElement(By.css(".clip-row:first-child button[title='Move down']")).click();
    await app.driver.wait(
      async () => (await order()).join() === "outro.mp4#1,intro.mp4#2",
      TIMEOUT_MS,
      "the clips were not reordered",
    );
  });

  it("rebinds a shortcut in the settings and runs it with the new key", async () => {
    await toolbar(app, "Settings");
    await panel(app, "Settings");
    const field = await app.driver.findElement(By.css("input[aria-label='Shortcut for Shortcut Help']"));
    await field.click();
    await app.driver.actions().sendKeys("h").perform();
    await app.driver.wait(
      async () => (await field.getAttribute("value")) === "H",
      TIMEOUT_MS,
      "H was not recorded",
    );
    await app.driver.findElement(By.css(".transcript-header")).click();
    await app.driver.actions().sendKeys("h").perform();
    await waitForText(app, "Active preset: Standard Preset");
    await app.driver.actions().sendKeys("h").perform();
    await app.driver.wait(
      async () =>
        (await app.driver.findElements(By.xpath("//*[contains(., 'Active preset:')]"))).length === 0,
      TIMEOUT_MS,
      "the reference sheet did not close",
    );
  });

  it("underlines a low-confidence word once the threshold is set", async () => {
    const className = (index) => app.run(`return document.getElementById("word-${index}").className;`);
    assert.doesNotMatch(await className(1), /low-confidence/);
    const field = await app.driver.findElement(By.css("input[aria-label='Low-confidence threshold value']"));
    await field.clear();
    await field.sendKeys("0.6");
    await app.driver.wait(
      async () => /word--low-confidence/.test(await className(1)),
      TIMEOUT_MS,
      "the mumbled word was not underlined",
    );
    assert.doesNotMatch(await className(0), /low-confidence/);
    assert.match(await app.run(`return document.getElementById("word-1").title;`), /40% ⚠️ Low confidence/);
    // drawn, not only classed: this WebKit drops a text-decoration shorthand it cannot read
    const drawn = await app.run(`
      const style = getComputedStyle(document.getElementById("word-1"));
      return style.textDecorationLine + " " + style.textDecorationStyle;`);
    assert.equal(drawn, "underline dashed");
  });

  it("names the speech engine the processing service uses", async () => {
    const settings = await panel(app, "Settings");
    await app.driver.wait(
      async () => (await settings.getText()).includes("Speech engine: faster-whisper"),
      TIMEOUT_MS,
      "the speech engine was not named",
    );
  });

  it("lists a downloaded model with its size and deletes it after confirmation", async () => {
    await waitForText(app, "2.0 KB · Whisper");
    assert.match(await panelText(app, "Settings"), /medium2\.0 KB · Whisper/);
    await app.driver.findElement(By.css("button[aria-label='Delete model medium']")).click();
    await click(app, "Delete", { within: "//*[@role='dialog']" });
    await noDialog(app);
    await app.driver.wait(
      async () => !(await panelText(app, "Settings")).includes("medium2.0 KB"),
      TIMEOUT_MS,
      "the deleted model is still listed",
    );
    assert.equal(existsSync(modelFolder), false);
  });
});

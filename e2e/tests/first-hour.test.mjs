// What a newcomer meets in the first hour, in the real window with the real processing
// service: the window title names the recording and marks unsaved work (also on the window
// itself); a zone mode shows as a pressed button and the cursor, and Escape leaves it;
// Delete cuts the selected words and empties the selection, and Escape empties it too; a
// silence pass cannot be applied twice; a transcript export says where the file went and
// shows it in its folder; find matches whole words; a re-transcription says what it
// replaced, with Undo; Ollama not running says what to do; a saved project's name replaces
// the recording's in the title; Ctrl+S into a folder that is gone says it failed.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  button,
  click,
  fileMenu,
  messageBox,
  openExportPanel,
  screenshot,
  transcriptHeader,
  waitForText,
} from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { startFakeFileManager } from "../lib/fileManager.mjs";
import { makeSpokenClipWithPauses } from "../lib/media.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 60000;
const TIMEOUT_MS = 10000;
const PHRASES = ["welcome to the interview", "this is the second part of it"];
const PAUSE_SECONDS = 2;
const TOOLBAR = "//*[@role='toolbar'][@aria-label='Editor toolbar']";

/** The titles of the top-level windows on the test display, as the window manager reads them. */
function windowTitles() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((match) => match[1]);
  return ids.map((id) => {
    try {
      const line = execFileSync("xprop", ["-id", id, "-notype", "_NET_WM_NAME"], { encoding: "utf8" });
      const match = line.match(/= "(.*)"\s*$/);
      return match ? JSON.parse(`"${match[1]}"`) : "";
    } catch {
      return "";
    }
  });
}

const wordBox = (app, index) => app.driver.findElement(By.id(`word-${index}`));

const selectedWords = (app) =>
  app.run(
    "return [...document.querySelectorAll('.word--selected')].map((box) => Number(box.dataset.wordIndex));",
  );

async function selectWords(app, first, last) {
  await app.driver
    .actions()
    .move({ origin: await wordBox(app, first) })
    .click()
    .keyDown(Key.SHIFT)
    .move({ origin: await wordBox(app, last) })
    .click()
    .keyUp(Key.SHIFT)
    .perform();
  await app.driver.wait(
    async () => (await selectedWords(app)).length === last - first + 1,
    TIMEOUT_MS,
    `words ${first} to ${last} were not selected`,
  );
}

const pressKey = (app, key) => app.driver.actions().sendKeys(key).perform();

const title = (app) => app.run("return document.title;");

async function waitForTitle(app, expected) {
  await app.driver.wait(
    async () => (await title(app)) === expected,
    TIMEOUT_MS,
    `the title never read "${expected}"`,
  );
}

describe("the first hour of a newcomer", { skip: speechModelsSkip() }, () => {
  let service;
  let app;
  let folder;

  before(async () => {
    folder = path.join(os.homedir(), "e2e-first-hour");
    mkdirSync(folder, { recursive: true });
    const clip = makeSpokenClipWithPauses(path.join(folder, "first interview.mp4"), PHRASES, PAUSE_SECONDS);
    service = await startProcessingService();
    app = await launchApp();
    await answerNextDialog(app, clip);
    await click(app, "Open File");
    await app.driver.wait(
      until.elementLocated(By.id("word-3")),
      TRANSCRIPTION_TIMEOUT_MS,
      "no transcript came",
    );
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("names the recording in the title, marked unsaved, on the page and on the window", async () => {
    await waitForTitle(app, "• first interview.mp4 — Quillora");
    await app.driver.wait(
      () => windowTitles().includes("• first interview.mp4 — Quillora"),
      TIMEOUT_MS,
      `the window's title did not follow the page's: ${JSON.stringify(windowTitles())}`,
    );
  });

  it("shows Cut mode as a pressed button and the cursor, and Escape leaves it", async () => {
    const cut = await button(app, "Cut", { within: TOOLBAR });
    await cut.click();
    assert.equal(await cut.getAttribute("aria-pressed"), "true");
    const cursor = () => app.run("return getComputedStyle(document.getElementById('word-1')).cursor;");
    assert.equal(await cursor(), "cell");
    await screenshot("first-hour-cut-mode");
    await pressKey(app, Key.ESCAPE);
    await app.driver.wait(async () => (await cut.getAttribute("aria-pressed")) === "false", TIMEOUT_MS);
    assert.equal(await cursor(), "pointer");
  });

  it("cuts the selected words with Delete and empties the selection; Escape empties it too", async () => {
    await selectWords(app, 1, 2);
    await pressKey(app, Key.DELETE);
    await app.driver.wait(async () => /1 cuts/.test(await transcriptHeader(app)), TIMEOUT_MS, "no cut");
    assert.deepEqual(await selectedWords(app), []);

    await selectWords(app, 3, 4);
    await pressKey(app, Key.ESCAPE);
    await app.driver.wait(
      async () => (await selectedWords(app)).length === 0,
      TIMEOUT_MS,
      "Escape kept the selection",
    );
    await screenshot("first-hour-after-delete");
  });

  it("applies a silence pass once, from a threshold measured for the recording", async () => {
    // The button's text is its label after the icon's letters.
    await (
      await app.driver.findElement(By.xpath(`${TOOLBAR}//button[span[normalize-space(.)='Trim Silence']]`))
    ).click();
    // The clip's pauses are digital silence: the lowest threshold offered suits them.
    await waitForText(app, "suggested threshold \u221260 dB");
    const threshold = await app.driver.findElement(By.css("input[aria-label='Silence threshold (dB)']"));
    assert.equal(await threshold.getAttribute("value"), "-60");
    await click(app, "Detect Pauses");
    await waitForText(app, "Detected 1 pause.", 30000);
    await click(app, "Apply As New Group");
    await waitForText(app, "Applied 1 cut as Pass 1. Undo will revert this pass in one step.");
    const apply = await app.driver.findElement(By.xpath("//button[normalize-space(.)='Apply As New Group']"));
    assert.equal(await apply.isEnabled(), false);
    await app.driver.wait(async () => /2 cuts/.test(await transcriptHeader(app)), TIMEOUT_MS);
    await screenshot("first-hour-silence");
  });

  it("says where an exported transcript went, and shows it in its folder", async () => {
    const panel = await openExportPanel(app);
    const file = path.join(folder, "first interview_transcript.txt");
    await answerNextDialog(app, file);
    await click(app, "Export", { within: panel });
    await waitForText(app, `Exported to ${file}`);
    assert.ok(existsSync(file), "no transcript file");
    const fileManager = await startFakeFileManager();
    try {
      await click(app, "Show in Folder", { within: panel });
      await app.driver.wait(
        () => fileManager.shown().includes(pathToFileURL(file).href),
        TIMEOUT_MS,
        "the file manager was not asked to show the file",
      );
    } finally {
      fileManager.stop();
    }
    await screenshot("first-hour-exported");
  });

  it("finds whole words only, unless asked for parts of words", async () => {
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("f").keyUp(Key.CONTROL).perform();
    const field = await app.driver.wait(
      until.elementLocated(By.css("input[placeholder='Search transcript']")),
      TIMEOUT_MS,
    );
    await field.sendKeys("the");
    const counter = await app.driver.findElement(By.css(".transcript-find__counter"));
    // "the" is a word twice; as a word, "t" is none.
    await app.driver.wait(async () => (await counter.getText()) === "1/2", TIMEOUT_MS, "wrong count");
    await field.sendKeys(Key.BACK_SPACE, Key.BACK_SPACE);
    await app.driver.wait(async () => (await counter.getText()) === "0/0", TIMEOUT_MS, "'t' matched a word");
    await click(app, "Whole words");
    await app.driver.wait(async () => (await counter.getText()) !== "0/0", TIMEOUT_MS, "parts found nothing");
    await screenshot("first-hour-find");
    await click(app, "Whole words");
    await field.sendKeys(Key.ESCAPE);
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(".word--match, .word--current-match"))).length === 0,
      TIMEOUT_MS,
      "the highlights stayed after Find closed",
    );
  });

  it("says what a re-transcription replaced, and Undo takes it back", async () => {
    const words = () =>
      app.run(
        "return [...document.querySelectorAll('[data-word-index]')].map((box) => box.textContent.trim());",
      );
    const before = await words();
    await selectWords(app, 6, 7);
    await click(app, "Re-transcribe", { within: "//*[@aria-label='Selected words']" });
    const note = await app.driver.wait(
      until.elementLocated(By.xpath("//*[contains(@class,'notice-bar')][@role='status']")),
      TRANSCRIPTION_TIMEOUT_MS,
      "no note after re-transcribing",
    );
    // Read from the page: WebDriver's visible text leaves out text that may be ellipsised.
    const text = await app.run("return args[0].querySelector('.notice-bar__text').textContent;", note);
    assert.match(text, /^(Replaced “.+” with|Re-transcribed “.+”)/);
    await screenshot("first-hour-retranscribed");
    await click(app, "Undo", { within: "//*[contains(@class,'notice-bar')]" });
    await app.driver.wait(
      async () => JSON.stringify(await words()) === JSON.stringify(before),
      TIMEOUT_MS,
      "Undo did not bring the words back",
    );
  });

  it("says what to do when Ollama is chosen but not running, and forgets it on another tab", async () => {
    await click(app, "AI Tools", { within: TOOLBAR });
    const panel = "//*[@data-panel='ai']";
    await click(app, "Provider", { within: panel });
    await click(app, "Ollama", { within: panel });
    const url = await app.driver.findElement(By.xpath(`${panel}//input[@aria-label='Ollama Base URL']`));
    await app.driver.actions().click(url).keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).perform();
    await url.sendKeys(Key.BACK_SPACE, "http://127.0.0.1:9");
    await click(app, "Provider", { within: panel });
    await click(app, "Detect Filler Words", { within: panel });
    const alert = await app.driver.wait(
      until.elementLocated(By.xpath(`${panel}//*[@role='alert']`)),
      30000,
      "no error",
    );
    assert.match(
      await alert.getText(),
      /Ollama is not running at http:\/\/127\.0\.0\.1:9\. Start Ollama, or choose another provider and add its key in Settings\./,
    );
    await screenshot("first-hour-ollama");
    await (
      await app.driver.findElement(By.xpath(`${panel}//*[@role='tab'][normalize-space(.)='Create Clips']`))
    ).click();
    await app.driver.wait(
      async () => (await app.driver.findElements(By.xpath(`${panel}//*[@role='alert']`))).length === 0,
      TIMEOUT_MS,
      "the error stayed on another tab",
    );
  });

  it("names the saved project in the title, without the mark until the next edit", async () => {
    await answerNextDialog(app, path.join(folder, "Interview.qprj"));
    await fileMenu(app, "Save As");
    await waitForTitle(app, "Interview — Quillora");
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await app.driver.wait(async () => /1 cuts/.test(await transcriptHeader(app)), TIMEOUT_MS, "no undo");
    await waitForTitle(app, "• Interview — Quillora");
    await app.driver.wait(() => windowTitles().includes("• Interview — Quillora"), TIMEOUT_MS);
    await screenshot("first-hour-title");
  });

  it("says so when Ctrl+S cannot write the project, as Save does", async () => {
    const gone = path.join(folder, "gone");
    mkdirSync(gone, { recursive: true });
    await answerNextDialog(app, path.join(gone, "Interview.qprj"));
    await fileMenu(app, "Save As");
    await waitForTitle(app, "Interview — Quillora");
    rmSync(gone, { recursive: true });
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    assert.match(await messageBox(app), /^Failed to save project: /);
    await screenshot("first-hour-save-failed");
    await click(app, "OK", { within: "//*[@role='dialog']" });
    await waitForTitle(app, "Interview — Quillora");
  });
});

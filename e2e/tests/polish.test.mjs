// Small things a newcomer sees, in the real window at its smallest size (1024 x 700): side
// panels open at their top, the File menu's shortcuts and its Export… and Quit items, the
// chapter list's times and the copy's confirmation, and Quit behind the unsaved-changes
// guard closing the window. Screenshots of each screen go to QUILLORA_E2E_SHOTS.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import {
  answerNextDialog,
  click,
  dialog,
  fileMenu,
  noDialog,
  screenshot,
  transcriptHeader,
  waitForText,
} from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { REAL_SPEECH, realSpeechSkip } from "../lib/fixtures.mjs";

const TIMEOUT_MS = 15000;
const SPEECH = REAL_SPEECH;

/** The real speech at a twentieth of its level: a quiet recording. */
function makeQuietRecording(folder) {
  const file = path.join(folder, "a rather long interview recording name, quiet take.wav");
  // prettier-ignore
  execFileSync("ffmpeg", ["-nostdin", "-v", "error", "-y", "-i", SPEECH, "-af", "volume=0.05", "-ar", "16000", file]);
  return file;
}

function writeProject(folder, media) {
  const texts = "And so my fellow Americans ask not what your country can do for you".split(" ");
  const words = texts.map((word, i) => ({ word, start: 0.4 + i * 0.6, end: 0.9 + i * 0.6, confidence: 0.9 }));
  const time = new Date().toISOString();
  const project = {
    version: 1,
    videoPath: media,
    words,
    segments: [{ id: 0, start: words[0].start, end: words.at(-1).end, text: texts.join(" "), words }],
    cutRanges: [],
    muteRanges: [{ id: "mute_1", start: 1.6, end: 2.7 }],
    gainRanges: [],
    speedRanges: [],
    timelineMarkers: [
      { id: "marker_1", time: 0, label: "Opening", color: "#6366f1" },
      { id: "marker_2", time: 5.5, label: "The ask", color: "#10b981" },
    ],
    language: "en",
    createdAt: time,
    modifiedAt: time,
  };
  const file = path.join(folder, "polish.qprj");
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

const toolbar = (app, label) => click(app, label, { within: "//*[@role='toolbar']" });

const panel = (app, name) =>
  app.driver.wait(
    until.elementLocated(By.css(`aside[data-panel="${name}"]`)),
    TIMEOUT_MS,
    `no ${name} panel`,
  );

async function press(app, ...keys) {
  const actions = app.driver.actions();
  for (const key of keys.slice(0, -1)) actions.keyDown(key);
  actions.sendKeys(keys.at(-1));
  for (const key of keys.slice(0, -1).reverse()) actions.keyUp(key);
  await actions.perform();
}

describe("newcomer polish", { skip: realSpeechSkip() }, () => {
  const folder = path.join(os.homedir(), "e2e-polish");
  let app;
  let service;
  let closed = false;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    const project = writeProject(folder, makeQuietRecording(folder));
    service = await startProcessingService();
    app = await launchApp();
    // Suites before this one may have rebound keys in the same test home: start from the defaults.
    await app.run("localStorage.removeItem('quillora:keybindings');");
    await app.driver.manage().window().setRect({ width: 1024, height: 700 });
    await answerNextDialog(app, project);
    await fileMenu(app, "Load Project");
    await app.driver.wait(
      async () => (await transcriptHeader(app)).includes("14 words"),
      TIMEOUT_MS,
      "the project did not load",
    );
    await app.driver.wait(
      until.elementLocated(By.css("canvas[aria-label='Waveform']")),
      30000,
      "the waveform never showed",
    );
  });

  after(async () => {
    try {
      if (app && !closed) {
        await invoke(app, "delete_autosave", {});
        await app.quit();
      }
    } finally {
      await service?.stop();
    }
  });

  it("keeps the file name in the header at 1024 x 700, shortened but there", async () => {
    const rect = await app.driver.manage().window().getRect();
    assert.deepEqual([rect.width, rect.height], [1024, 700]);
    await toolbar(app, "Help");
    await panel(app, "help");
    const file = await app.run(`
      const name = document.querySelector(".transcript-header__file");
      return { width: name.clientWidth, full: name.scrollWidth, text: name.textContent };`);
    assert.match(file.text, /^a rather long interview/);
    assert.ok(file.width >= 60, `the file name is ${file.width} px wide`);
    await screenshot("polish-1024x700-help-open");
  });

  it("opens each side panel at its top, whatever the previous one was scrolled to", async () => {
    const scrollOf = (name) =>
      app.run(`return document.querySelector('aside[data-panel="${name}"]').scrollTop;`);
    await app.run(`document.querySelector('aside[data-panel="help"]').scrollTop = 1172;`);
    assert.ok((await scrollOf("help")) > 100, "the help panel did not scroll");
    await toolbar(app, "Settings");
    await panel(app, "settings");
    assert.equal(await scrollOf("settings"), 0);
    await toolbar(app, "Help");
    await panel(app, "help");
    assert.equal(await scrollOf("help"), 0);
    await toolbar(app, "Help");
  });

  it("shows the File menu's shortcuts, and Export… opens the export panel", async () => {
    await toolbar(app, "File");
    const items = await app.run(`
      return [...document.querySelectorAll("[role='menu'] [role='menuitem']")].map((item) => [
        item.querySelector(".file-menu__label").textContent,
        item.querySelector("kbd")?.textContent ?? "",
      ]);`);
    assert.deepEqual(items, [
      ["New Project", ""],
      ["Open File", "Ctrl+O"],
      ["Load Project", ""],
      ["Import Transcript…", ""],
      ["Save", "Ctrl+S"],
      ["Save As", ""],
      ["Export…", "Ctrl+E"],
      ["Quit", "Ctrl+Q"],
    ]);
    await screenshot("polish-file-menu");
    await app.driver.findElement(By.xpath("//*[@role='menu']//button[.//*[text()='Export…']]")).click();
    await panel(app, "export");
    assert.equal((await app.driver.findElements(By.css("[role='menu']"))).length, 0);
    await toolbar(app, "Export");
  });

  it("lists chapter start times and confirms the copy", async () => {
    await toolbar(app, "Chapter Marks");
    const markers = await panel(app, "markers");
    await click(app, "▶ Chapters (2)");
    const times = await app.run(
      `return [...document.querySelectorAll(".markers-panel__chapter-list li")].map((li) => li.textContent);`,
    );
    assert.deepEqual(times, ["00:00Opening", "00:05The ask"]);
    await click(app, "Copy as YouTube timestamps");
    await waitForText(app, "Copied 2 chapters", 5000);
    await screenshot("polish-chapters-copied");
    assert.match(await markers.getText(), /Copied 2 chapters/);
    await toolbar(app, "Chapter Marks");
  });

  it("shows the shortcut sheet with readable keys", async () => {
    // Keys go where the focus is: a click on the header takes it from the panel just closed.
    await app.driver.findElement(By.css(".transcript-header")).click();
    await app.driver.actions().sendKeys("?").perform();
    const sheet = await dialog(app, "Keyboard Shortcuts");
    const text = await sheet.getText();
    assert.match(text, /←\s*Rewind 5s\s*Transport/);
    assert.match(text, /Ctrl\+Q\s*Quit\s*File/);
    await screenshot("polish-shortcut-sheet");
    await app.driver.actions().sendKeys("?").perform();
    await noDialog(app);
  });

  it("asks before Quit with unsaved changes, and Don't Save closes the window", async () => {
    // Select two words and cut them: an unsaved change.
    const words = await app.driver.findElements(By.css("[data-word-index]"));
    await app.driver.actions().click(words[6]).keyDown(Key.SHIFT).click(words[7]).keyUp(Key.SHIFT).perform();
    await press(app, Key.DELETE);
    await app.driver.wait(
      async () => /1 cuts/.test(await transcriptHeader(app)),
      TIMEOUT_MS,
      "no cut was made",
    );
    await screenshot("polish-mute-and-cut-words");
    await press(app, Key.CONTROL, "q");
    await dialog(app, "Save changes first?");
    await click(app, "Cancel");
    await noDialog(app);
    assert.match(await app.driver.getTitle(), /Quillora/);

    const pid = app.hostPid();
    await invoke(app, "delete_autosave", {});
    await fileMenu(app, "Quit");
    await dialog(app, "Save changes first?");
    closed = true;
    // The window may close before the click is answered.
    await click(app, "Don't Save").catch(() => {});
    const gone = async () => {
      try {
        process.kill(pid, 0);
        return false;
      } catch {
        return true;
      }
    };
    const deadline = Date.now() + TIMEOUT_MS;
    while (!(await gone()) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    assert.ok(await gone(), "the window stayed open after Quit");
    app.stopDriver();
  });
});

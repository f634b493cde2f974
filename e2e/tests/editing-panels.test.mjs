// The editing panels in the real window with the real processing service: pauses detected
// in a spoken recording with known pauses are applied as one group, seen in the zone editor
// and undone in one step; a gain zone is deleted from the zone editor; two markers are
// copied as chapters, read back from the system clipboard with the second one's time
// moved by the cut before it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { answerNextDialog, click, dialog, noDialog, transcriptHeader, waitForText } from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { makeSpokenClipWithPauses } from "../lib/media.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 60000;
const TIMEOUT_MS = 10000;
const PHRASES = ["welcome to the show", "here is the second part", "and this is the end"];
const PAUSE_SECONDS = 3;
const TOOLBAR = "//*[@role='toolbar']";

/** The text on the system clipboard of the test display. */
function systemClipboardText() {
  const script = [
    "import gi",
    "gi.require_version('Gdk', '3.0')",
    "gi.require_version('Gtk', '3.0')",
    "from gi.repository import Gdk, Gtk",
    "text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()",
    "print(text if text is not None else '', end='')",
  ].join("\n");
  return execFileSync("/usr/bin/python3", ["-c", script], { encoding: "utf8", timeout: TIMEOUT_MS });
}

async function pressKeys(app, ...keys) {
  const actions = app.driver.actions();
  const modifiers = keys.slice(0, -1);
  for (const modifier of modifiers) actions.keyDown(modifier);
  actions.sendKeys(keys.at(-1));
  for (const modifier of modifiers.reverse()) actions.keyUp(modifier);
  await actions.perform();
}

/** Opens the side panel of the toolbar button unless it is already open. */
async function openPanel(app, button, panelName) {
  const open = await app.driver.findElements(By.css(`aside[aria-label='${panelName}']`));
  if (open.length === 0) {
    // The button's text is its label, after the letters of some icons.
    const locator = By.xpath(`${TOOLBAR}//button[span[normalize-space(.)='${button}']]`);
    await (await app.driver.wait(until.elementLocated(locator), TIMEOUT_MS, `no button "${button}"`)).click();
  }
  return app.driver.wait(until.elementLocated(By.css(`aside[aria-label='${panelName}']`)), TIMEOUT_MS);
}

const texts = (app, selector) =>
  app.run(`return [...document.querySelectorAll(args[0])].map((node) => node.textContent.trim());`, selector);

/** Moves the player to a time, as a seek of the user does, and waits for the store to follow. */
async function seek(app, time) {
  await app.run(
    `
    const video = document.querySelector(".player video");
    if (video.readyState < 1) await new Promise((resolve) => video.addEventListener("loadedmetadata", resolve, { once: true }));
    video.currentTime = args[0];
    await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
  `,
    time,
  );
  await app.driver.wait(
    until.elementLocated(By.css(`input[aria-label='New marker label'][placeholder='${time.toFixed(2)}s']`)),
    TIMEOUT_MS,
    `the playhead never reached ${time}`,
  );
}

describe("the editing panels", { skip: speechModelsSkip() }, () => {
  let service;
  let app;
  /** The detected pauses as [start, end] in seconds, read from the trimmer's list. */
  let pauses;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-editing-panels");
    mkdirSync(folder, { recursive: true });
    const clip = makeSpokenClipWithPauses(path.join(folder, "pauses clip.mp4"), PHRASES, PAUSE_SECONDS);
    service = await startProcessingService();
    app = await launchApp();
    await answerNextDialog(app, clip);
    await click(app, "Open File");
    // The header's text runs on from the file name, so the first word box tells that words came.
    await app.driver.wait(
      until.elementLocated(By.id("word-0")),
      TRANSCRIPTION_TIMEOUT_MS,
      "no transcript came",
    );
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("applies the detected pauses as one group, shows them in the zone editor and undoes them in one step", async () => {
    await openPanel(app, "Trim Silence", "Trim Silence");
    await click(app, "Detect Pauses");
    await waitForText(app, "Detected 2 pauses.", 30000);
    pauses = (await texts(app, ".silence-trimmer__pauses li")).map((line) =>
      line
        .match(/^([\d.]+)s - ([\d.]+)s/)
        .slice(1, 3)
        .map(Number),
    );
    const spoken = [1.2, 1.2 + PAUSE_SECONDS];
    assert.equal(pauses.length, 2);
    assert.ok(pauses[0][1] - pauses[0][0] > PAUSE_SECONDS - 0.2, `first pause ${pauses[0]}`);
    assert.ok(Math.abs(pauses[0][0] - spoken[0]) < 0.5, `first pause ${pauses[0]}`);

    await click(app, "Apply As New Group");
    await waitForText(app, "Applied 2 cuts as Pass 1. Undo will revert this pass in one step.");
    await waitForText(app, "2 cuts · 2 pauses");
    assert.match(await transcriptHeader(app), / 2 cuts /);

    await openPanel(app, "Edit Zones", "Zone Editor");
    await waitForText(app, "Cut Zones (2)");
    const spans = (await texts(app, ".zone-section--cut .zone-row__span")).map((text) =>
      text
        .match(/^([\d.]+)s - ([\d.]+)s$/)
        .slice(1, 3)
        .map(Number),
    );
    // Each cut is its pause shrunk by the default buffers of 80 and 120 ms (tenths shown).
    spans.forEach(([start, end], i) => {
      assert.ok(Math.abs(start - (pauses[i][0] + 0.08)) <= 0.11, `cut ${i} starts at ${start}`);
      assert.ok(Math.abs(end - (pauses[i][1] - 0.12)) <= 0.11, `cut ${i} ends at ${end}`);
    });

    await pressKeys(app, Key.CONTROL, "z");
    await waitForText(app, "No zones yet. Create zones from the toolbar or by highlighting words.");
    assert.match(await transcriptHeader(app), / 0 cuts /);
    await openPanel(app, "Trim Silence", "Trim Silence");
    assert.deepEqual(await texts(app, ".silence-group"), []);

    // Redo brings the whole pass back, for the chapters below.
    await pressKeys(app, Key.CONTROL, Key.SHIFT, "z");
    await waitForText(app, "2 cuts · 2 pauses");
  });

  it("deletes a gain zone from the zone editor after asking", async () => {
    const [first, second] = [
      await app.driver.findElement(By.id("word-0")),
      await app.driver.findElement(By.id("word-1")),
    ];
    await app.driver.actions().move({ origin: first }).press().move({ origin: second }).release().perform();
    await click(app, "Sound Gain", { within: TOOLBAR });
    await app.driver.wait(
      async () => / 1 gains /.test(await transcriptHeader(app)),
      TIMEOUT_MS,
      "no gain zone",
    );

    await openPanel(app, "Edit Zones", "Zone Editor");
    const row = await app.driver.wait(
      until.elementLocated(By.css(".zone-section--gain .zone-row")),
      TIMEOUT_MS,
    );
    await app.driver.actions().move({ origin: row }).perform();
    await row.findElement(By.css("button[title='Delete gain zone']")).click();
    const box = await dialog(app, "Delete this zone?");
    await click(app, "Yes", { within: "//*[@role='dialog']" });
    await noDialog(app);
    await app.driver.wait(until.stalenessOf(box), TIMEOUT_MS);
    await app.driver.wait(
      async () => / 0 gains /.test(await transcriptHeader(app)),
      TIMEOUT_MS,
      "the gain zone stayed",
    );
    assert.deepEqual(await texts(app, ".zone-section--gain"), []);
    assert.match(await transcriptHeader(app), / 2 cuts /);
  });

  it("copies two markers as chapters, the second one's time moved by the cut before it", async () => {
    await openPanel(app, "Chapter Marks", "Chapter Marks");
    const label = await app.driver.findElement(By.css("input[aria-label='New marker label']"));
    await seek(app, 0);
    await label.sendKeys("Intro");
    await click(app, "Add");

    // The output leaves out the first cut (the recording's start is kept): a source time in
    // the middle of the second phrase is heard the cut's length earlier.
    const cutLength = pauses[0][1] - 0.12 - (pauses[0][0] + 0.08);
    const second = Math.round(((pauses[0][1] + pauses[1][0]) / 2) * 100) / 100;
    const secondOnOutput = Math.floor(second - cutLength + 1e-6);
    await seek(app, second);
    await label.sendKeys("Second part");
    await click(app, "Add");
    await app.driver.wait(
      async () => (await texts(app, ".marker-row")).length === 2,
      TIMEOUT_MS,
      "the markers were not added",
    );
    assert.deepEqual(await texts(app, ".marker-row__time"), ["0.00s", `${second.toFixed(2)}s`]);

    await click(app, "▶ Chapters (2)");
    await click(app, "Copy as YouTube timestamps");
    await app.driver
      .wait(
        () => systemClipboardText() === `00:00 Intro\n00:0${secondOnOutput} Second part`,
        TIMEOUT_MS,
        "the clipboard does not hold the chapters",
      )
      .catch((error) => {
        error.message += `: ${JSON.stringify(systemClipboardText())}`;
        throw error;
      });
  });
});

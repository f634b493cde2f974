// The transcript editor in the real window: a spoken clip transcribed through the File
// dialog, three words selected with the mouse and cut with Delete (tinted, and skipped
// while playing from the real processing service), undo and redo, find, inline editing,
// the Left-Hand shortcut preset cutting with X, and "Restore" taken back by one Ctrl+Z.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { click, openTranscribed, transcriptHeader } from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";
import { speechModelsSkip } from "../lib/speechModels.mjs";

const TRANSCRIPTION_TIMEOUT_MS = 60000;
const TIMEOUT_MS = 10000;
const SENTENCE = "the quick brown fox jumps over the lazy dog and then runs into the green forest";

/** The Left-Hand preset as the settings panel stores it. */
const LEFT_HAND = [
  ["play-pause", "Play / Pause", "transport", "Space"],
  ["rewind", "Rewind 5s", "transport", "Q"],
  ["forward", "Forward 5s", "transport", "E"],
  ["speed-up", "Speed Up", "transport", "W"],
  ["slow-down", "Slow Down", "transport", "S"],
  ["pause", "Pause", "transport", "D"],
  ["mark-in", "Mark In Point", "edit", "A"],
  ["mark-out", "Mark Out Point", "edit", "F"],
  ["cut", "Cut Selection", "edit", "X"],
  ["undo", "Undo", "edit", "Ctrl+Z"],
  ["redo", "Redo", "edit", "Ctrl+Shift+Z"],
  ["open-file", "Open File", "file", "Ctrl+O"],
  ["save", "Save", "file", "Ctrl+S"],
  ["export", "Export", "file", "Ctrl+E"],
  ["quit", "Quit", "file", "Ctrl+Q"],
  ["search", "Find in Transcript", "edit", "Ctrl+F"],
  ["help", "Shortcut Help", "view", "?"],
].map(([id, label, category, keys]) => ({ id, label, keys, category }));

/** A clip with a still picture and flite's clear synthetic speech. */
function makeSpeechClip(folder) {
  const speech = path.join(folder, "speech.wav");
  const clip = path.join(folder, "speech clip.mp4");
  execFileSync("flite", ["-t", SENTENCE, "-o", speech]);
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25",
    "-i", speech,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", clip,
  ]);
  return clip;
}

const wordBox = (app, index) => app.driver.findElement(By.id(`word-${index}`));

/** The class, text and time span of every built word box. */
function wordStates(app) {
  return app.run(`
    return [...document.querySelectorAll("[data-word-index]")].map((box) => ({
      index: Number(box.dataset.wordIndex),
      className: box.className,
      text: box.textContent.trim(),
      start: Number(box.title.split("s —")[0]),
    }));
  `);
}

async function waitForClasses(app, indices, predicate, message) {
  await app.driver.wait(
    async () => {
      const states = await wordStates(app);
      return indices.every((index) =>
        predicate(states.find((state) => state.index === index)?.className ?? ""),
      );
    },
    TIMEOUT_MS,
    message,
  );
}

const isCut = (className) => className.split(" ").includes("word--zone-cut");

async function pressKeys(app, ...keys) {
  const actions = app.driver.actions();
  const modifiers = keys.slice(0, -1);
  for (const modifier of modifiers) actions.keyDown(modifier);
  actions.sendKeys(keys.at(-1));
  for (const modifier of modifiers.reverse()) actions.keyUp(modifier);
  await actions.perform();
}

async function clickWord(app, index) {
  await app.driver
    .actions()
    .move({ origin: await wordBox(app, index) })
    .click()
    .perform();
}

describe("the transcript editor", { skip: speechModelsSkip() }, () => {
  let service;
  let app;
  let words;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-transcript");
    mkdirSync(folder, { recursive: true });
    const clip = makeSpeechClip(folder);
    service = await startProcessingService();
    app = await launchApp();
    await openTranscribed(app, clip, TRANSCRIPTION_TIMEOUT_MS);
    await app.driver.wait(until.elementLocated(By.id("word-0")), TIMEOUT_MS, "no word boxes");
    words = await app.run(`
      return [...document.querySelectorAll("[data-word-index]")].map((box) => box.textContent.trim());
    `);
    assert.ok(words.length >= 8, `only ${words.length} words recognised: ${words.join(" ")}`);
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("cuts three words dragged over with the mouse on Delete, tints them and plays past them", async () => {
    const [first, middle, last] = [await wordBox(app, 2), await wordBox(app, 3), await wordBox(app, 4)];
    await app.driver
      .actions()
      .move({ origin: first })
      .press()
      .move({ origin: middle })
      .move({ origin: last })
      .release()
      .perform();
    await waitForClasses(
      app,
      [2, 3, 4],
      (name) => name.includes("word--selected"),
      "the words were not selected",
    );

    await pressKeys(app, Key.DELETE);
    await waitForClasses(app, [2, 3, 4], isCut, "the cut words are not tinted");
    const states = await wordStates(app);
    assert.equal(isCut(states.find((state) => state.index === 1).className), false);
    assert.equal(isCut(states.find((state) => state.index === 5).className), false);
    assert.match(await transcriptHeader(app), /1 cuts/);

    // Play from just before the cut and follow the position on every frame. The cut runs
    // from the start of word 2 to the end of word 4, so it holds the start of word 4.
    const cut = await app.run(`
      const video = document.querySelector(".player video");
      if (video.readyState < 1) await new Promise((resolve) => video.addEventListener("loadedmetadata", resolve, { once: true }));
      const start = (index) => Number(document.getElementById("word-" + index).title.split("s —")[0]);
      return { start: start(2), lastWordStart: start(4), after: start(5) };
    `);
    const samples = await app.run(
      `
      const [from, until] = args;
      const video = document.querySelector(".player video");
      video.currentTime = from;
      await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
      const seen = [];
      let sampling = true;
      const sample = () => {
        seen.push(video.currentTime);
        if (sampling) requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
      await video.play();
      const deadline = performance.now() + 10000;
      while (video.currentTime < until && !video.ended && performance.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      video.pause();
      sampling = false;
      return { seen, end: video.currentTime };
    `,
      Math.max(0, cut.start - 0.6),
      cut.after,
    );
    assert.ok(samples.end >= cut.after, `playback stopped at ${samples.end}`);
    assert.ok(
      samples.seen.some((time) => time < cut.start),
      "no position before the cut was seen",
    );
    // The first frame inside the cut moves on to its end: nothing well inside is played.
    const inside = samples.seen.filter((time) => time > cut.start + 0.15 && time <= cut.lastWordStart);
    assert.deepEqual(
      inside,
      [],
      `positions inside the cut ${JSON.stringify(cut)} ${samples.end}: ${samples.seen.join(", ")}`,
    );
  });

  it("undoes the cut with Ctrl+Z and redoes it with Ctrl+Shift+Z", async () => {
    await pressKeys(app, Key.CONTROL, "z");
    await waitForClasses(app, [2, 3, 4], (name) => !isCut(name), "undo left the tint");
    assert.match(await transcriptHeader(app), /0 cuts/);
    await pressKeys(app, Key.CONTROL, Key.SHIFT, "z");
    await waitForClasses(app, [2, 3, 4], isCut, "redo did not bring the cut back");
  });

  it("finds a word with Ctrl+F and shows the counter", async () => {
    await pressKeys(app, Key.CONTROL, "f");
    const field = await app.driver.wait(
      until.elementLocated(By.css("input[placeholder='Search transcript']")),
      TIMEOUT_MS,
      "no find field",
    );
    await app.driver.wait(
      async () =>
        (await app.run("return document.activeElement?.placeholder ?? '';")) === "Search transcript",
      TIMEOUT_MS,
      "the find field did not take the focus",
    );
    // Find matches whole words, the punctuation around them aside.
    const bare = (word) => word.toLowerCase().replace(/^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu, "");
    const query = bare(words[6]);
    const expected = words.filter((word) => bare(word) === query).length;
    await field.sendKeys(query);
    const counter = await app.driver.findElement(By.css(".transcript-find__counter"));
    await app.driver.wait(
      async () => (await counter.getText()) === `1/${expected}`,
      TIMEOUT_MS,
      "wrong counter",
    );
    await field.sendKeys(Key.ESCAPE);
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(".transcript-find"))).length === 0,
      TIMEOUT_MS,
      "Escape did not close the find bar",
    );
  });

  it("edits a word after a double-click", async () => {
    await app.driver
      .actions()
      .move({ origin: await wordBox(app, 7) })
      .doubleClick()
      .perform();
    const editor = await app.driver.wait(
      until.elementLocated(By.css("input[aria-label='Edit word']")),
      TIMEOUT_MS,
      "no word editor",
    );
    assert.equal(await editor.getAttribute("value"), words[7]);
    // The editor opens with its text selected, so typing replaces it.
    await editor.sendKeys("quillora", Key.ENTER);
    await app.driver.wait(
      async () => (await wordStates(app)).find((state) => state.index === 7)?.text === "quillora",
      TIMEOUT_MS,
      "the word was not changed",
    );
  });

  it("cuts with X, and no longer with Delete, under the Left-Hand preset", async () => {
    await app.run("localStorage.setItem('quillora:keybindings', JSON.stringify(args[0]));", LEFT_HAND);
    await pressKeys(app, Key.SHIFT, "?");
    const sheet = await app.driver.wait(
      until.elementLocated(By.css("[role='dialog'][aria-labelledby='shortcut-sheet-title']")),
      TIMEOUT_MS,
      "no reference sheet",
    );
    assert.match(await sheet.getText(), /Active preset: Left-Hand Preset/);
    await pressKeys(app, Key.ESCAPE);
    await app.driver.wait(until.stalenessOf(sheet), TIMEOUT_MS, "the sheet stayed open");

    await clickWord(app, 0);
    await waitForClasses(app, [0], (name) => name.includes("word--selected"), "word 0 was not selected");
    await pressKeys(app, Key.DELETE);
    await pressKeys(app, "x");
    await waitForClasses(app, [0], isCut, "X did not cut the selected word");
    assert.match(await transcriptHeader(app), /2 cuts/);
  });

  it("restores a word from its cut and mute zones, and one Ctrl+Z brings both back", async () => {
    // Word 0 is cut (the cut emptied the selection); selected again, the selection bar adds a
    // mute over it too (a word in a zone shows its zone's tint, not the selected look).
    await clickWord(app, 0);
    await click(app, "Mute", { within: "//*[@aria-label='Selected words']" });
    await app.driver.wait(async () => /2 cuts · 1 mutes/.test(await transcriptHeader(app)), TIMEOUT_MS);
    await app.driver
      .actions()
      .move({ origin: await wordBox(app, 0) })
      .perform();
    const restore = await app.driver.wait(
      until.elementLocated(By.xpath("//button[normalize-space()='Restore']")),
      TIMEOUT_MS,
      "no Restore button over the word",
    );
    // Over a word of the first line the button floats mostly under the tool row; its
    // lower edge shows below the list's top, and that is where a user presses it.
    const press = await app.run(
      `const button = args[0].getBoundingClientRect();
       const list = document.querySelector(".transcript-list").getBoundingClientRect();
       return { x: Math.round(button.left + button.width / 2), y: Math.round(Math.max(button.top, list.top) + 3) };`,
      restore,
    );
    await app.driver.actions().move(press).click().perform();
    await app.driver.wait(
      async () => /1 cuts · 0 mutes/.test(await transcriptHeader(app)),
      TIMEOUT_MS,
      "Restore did not remove both zones",
    );
    await pressKeys(app, Key.CONTROL, "z");
    await app.driver.wait(
      async () => /2 cuts · 1 mutes/.test(await transcriptHeader(app)),
      TIMEOUT_MS,
      "one undo did not bring both zones back",
    );
  });
});

// The AI panel in the real window, with the real processing service talking to a stand-in
// language model on 127.0.0.1: an API key typed in the provider settings comes back after
// a restart and never reaches the stored settings text; filler words are detected, cut
// one by one and all at once, and "Apply All" is taken back by one undo; a suggested clip
// is exported twice into two files, the first left as it was.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { click, dialog, messageBox, noDialog, transcriptHeader, waitForText } from "../lib/editor.mjs";
import { startFakeLanguageModel } from "../lib/fakeLanguageModel.mjs";
import { makeToneClip } from "../lib/media.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const TIMEOUT_MS = 20000;
const PANEL = "//*[@data-panel='ai']";
const CLIP_SECONDS = 6;
const API_KEY = "sk-e2e-7Qm2Vx9Lr4Tz";
const TEXT = ["So", "um", "I", "think", "uh", "we", "like", "should", "go", "now"];
const CLIP_TITLE = "Why we should go";

/** An autosave holding the clip with the words above, half a second apart. */
function snapshotOf(clip) {
  const words = TEXT.map((word, i) => ({
    word,
    start: 0.3 + i * 0.5,
    end: 0.65 + i * 0.5,
    confidence: 0.95,
  }));
  return JSON.stringify({
    savedAt: Date.now(),
    videoPath: clip,
    words,
    segments: [
      { id: 0, start: 0.3, end: words.at(-1).end, text: TEXT.join(" "), words, globalStartIndex: 0 },
    ],
    language: "en",
  });
}

/** Starts the app and takes the offered autosave back. */
async function launchWithDocument() {
  const app = await launchApp();
  await dialog(app, "Recover unsaved work?");
  await click(app, "Recover", { within: "//*[@role='dialog']" });
  await noDialog(app);
  await app.driver.wait(
    async () => (await transcriptHeader(app)).includes(`${TEXT.length} words`),
    TIMEOUT_MS,
    "the recovered words never showed",
  );
  return app;
}

async function openAiPanel(app) {
  await click(app, "AI Tools", { within: "//*[@role='toolbar']" });
  await app.driver.wait(until.elementLocated(By.css("[data-panel='ai']")), TIMEOUT_MS, "no AI panel");
}

const field = (app, name) =>
  app.driver.wait(
    until.elementLocated(By.css(`input[aria-label='${name}']`)),
    TIMEOUT_MS,
    `no field ${name}`,
  );

/**
 * Replaces the field's text as typed, so the page sees every key. The text is selected in the
 * field itself rather than by a click at its place: notes of the settings above it may still
 * arrive and move it down.
 */
async function typeInto(app, name, text) {
  const input = await field(app, name);
  await app.driver.executeScript("arguments[0].focus(); arguments[0].select();", input);
  await input.sendKeys(Key.BACK_SPACE, text);
}

const storedItem = (app, key) => app.run("return window.localStorage.getItem(args[0]);", key);

const cutCount = async (app) => Number(/(\d+) cuts/.exec(await transcriptHeader(app))?.[1]);

async function waitForCuts(app, count, message) {
  await app.driver.wait(async () => (await cutCount(app)) === count, TIMEOUT_MS, message);
}

const flaggedWords = (app) =>
  app.run("return [...document.querySelectorAll('.word--flagged')].map((box) => box.textContent.trim());");

describe("the AI panel", () => {
  const folder = path.join(os.homedir(), "e2e-ai");
  const dataDir = path.join(
    process.env.XDG_DATA_HOME ?? path.join(os.homedir(), ".local", "share"),
    "com.quillora.app",
  );
  let model;
  let service;
  let app;
  let clip;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    mkdirSync(dataDir, { recursive: true });
    clip = makeToneClip(path.join(folder, "talk.mp4"), CLIP_SECONDS);
    model = await startFakeLanguageModel({
      replies: {
        filler: [{ index: 6, word: "like", reason: "Verbal padding" }],
        clips: [{ title: CLIP_TITLE, startTime: 1.2, endTime: 4.8, reason: "A clear ask", score: 8 }],
      },
    });
    service = await startProcessingService({ env: { QUILLORA_OLLAMA_URL: model.url } });
    writeFileSync(path.join(dataDir, "autosave.json"), snapshotOf(clip));
    app = await launchWithDocument();
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
    await model?.close();
  });

  it("keeps a typed API key across a restart, protected and out of the settings text", async () => {
    await openAiPanel(app);
    await click(app, "Provider");
    // The built-in provider is the default; these tests talk to the stand-in through Ollama.
    await click(app, "Ollama", { within: PANEL });
    await typeInto(app, "Ollama Base URL", model.url);
    await typeInto(app, "OpenAI API Key", API_KEY);
    await app.driver.wait(
      async () => (await storedItem(app, "qprj_enc_openai_apiKey")) !== null,
      TIMEOUT_MS,
      "the key was never stored",
    );
    const entry = await storedItem(app, "qprj_enc_openai_apiKey");
    assert.match(entry, /^[0-9a-f]+$/);
    assert.notEqual(entry, Buffer.from(API_KEY).toString("hex"), "the key is stored unprotected");
    assert.ok(!(await storedItem(app, "qprj-ai-settings")).includes(API_KEY));

    // A fresh autosave to recover after the restart, since the first one was taken back.
    assert.equal((await invoke(app, "write_autosave", { data: snapshotOf(clip) })).ok, true);
    await app.quit();
    app = await launchWithDocument();
    await openAiPanel(app);
    await click(app, "Provider");
    await app.driver.wait(
      async () => (await (await field(app, "OpenAI API Key")).getAttribute("value")) === API_KEY,
      TIMEOUT_MS,
      "the key did not come back",
    );
    const settingsText = await storedItem(app, "qprj-ai-settings");
    assert.ok(!settingsText.includes(API_KEY));
    assert.equal(JSON.parse(settingsText).state.providers.ollama.baseUrl, model.url);
    await click(app, "Provider");
  });

  it("detects filler words, cuts one, then all at once, and one undo takes back all", async () => {
    await click(app, "Detect Filler Words");
    await waitForText(app, "Found 3 filler words");
    assert.deepEqual(await flaggedWords(app), ["um", "uh", "like"]);
    const chat = model.requests.find((request) => request.path === "/api/chat");
    assert.ok(chat, "the service never asked the language model");

    await (await app.driver.findElement(By.css("button[aria-label='Cut \"uh\"']"))).click();
    await waitForCuts(app, 1, "cutting one filler word made no cut");
    await waitForText(app, "Found 2 filler words");
    assert.deepEqual(await flaggedWords(app), ["um", "like"]);

    await click(app, "Apply All");
    await waitForCuts(app, 3, "Apply All did not cut the other two");
    assert.deepEqual(await flaggedWords(app), []);

    await app.driver.findElement(By.css("body")).click();
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await waitForCuts(app, 1, "one undo did not take back Apply All");
  });

  it("finds a clip and exports it twice into two files, replacing nothing", async () => {
    await click(app, "Create Clips");
    await click(app, "Find Best Clips");
    await waitForText(app, CLIP_TITLE);
    const first = path.join(folder, "Why_we_should_go_clip.mp4");
    const second = path.join(folder, "Why_we_should_go_clip-2.mp4");

    await click(app, "Export", { within: PANEL });
    assert.ok((await messageBox(app, 60000)).startsWith(`Clip exported to: ${first}`));
    await click(app, "OK", { within: "//*[@role='dialog']" });
    await noDialog(app);
    const firstFile = statSync(first);

    await click(app, "Export", { within: PANEL });
    assert.ok((await messageBox(app, 60000)).startsWith(`Clip exported to: ${second}`));
    await click(app, "OK", { within: "//*[@role='dialog']" });
    assert.ok(existsSync(second));
    const unchanged = statSync(first);
    assert.equal(unchanged.mtimeMs, firstFile.mtimeMs);
    assert.equal(unchanged.size, firstFile.size);
    const seconds = Number(
      execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", second], {
        encoding: "utf8",
      }),
    );
    assert.ok(seconds > 2 && seconds < CLIP_SECONDS, `the clip lasts ${seconds} s`);
  });
});

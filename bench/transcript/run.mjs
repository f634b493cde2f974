// Transcript editing in the real window, timed with the page's own clock:
//  - first render: from the press on "Load Project" to the first painted frame showing the
//    loaded transcript, for a 50,000-word project against a 100-word one (same path), and
//    how much of it the host's reading of the file takes;
//  - cut: from a Delete key press over selected words to the painted frame with the cut
//    tint, against a key the app ignores (the frame an empty key handler costs), and the
//    same Delete on the 100-word project;
//  - how many word boxes the DOM holds at the top and after scrolling, out of 50,000.
// Run inside scripts/with-test-env: `node bench/transcript/run.mjs`.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../../e2e/lib/app.mjs";
import { answerNextDialog, click, fileMenu } from "../../e2e/lib/editor.mjs";
import { startProcessingService } from "../../e2e/lib/processingService.mjs";
import { By, Key, until } from "../../e2e/lib/webdriver.mjs";

const LARGE_WORDS = 50000;
const SMALL_WORDS = 100;
const WORDS_PER_SEGMENT = 25;
const LOAD_ROUNDS = 3;
const KEY_ROUNDS = 15;
/** A key no shortcut uses and the page does nothing with. */
const IGNORED_KEY = "m";
const TIMEOUT_MS = 60000;
const VOCABULARY = ["so", "today", "we", "talk", "about", "editing", "spoken", "video", "with", "words"];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

function makeClip(folder) {
  const clip = path.join(folder, "bench clip.mp4");
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=10",
    "-f", "lavfi", "-i", "sine=frequency=220:sample_rate=16000:duration=10",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", clip,
  ]);
  return clip;
}

/** A project of `count` words, 0.3 s apart, in segments of 25 with alternating speakers. */
function writeProject(folder, name, count, firstWord, clip) {
  const words = Array.from({ length: count }, (_, i) => ({
    word: i === 0 ? firstWord : VOCABULARY[i % VOCABULARY.length],
    start: +(i * 0.3).toFixed(3),
    end: +(i * 0.3 + 0.25).toFixed(3),
    confidence: 0.9,
  }));
  const segments = [];
  for (let first = 0; first < count; first += WORDS_PER_SEGMENT) {
    const part = words.slice(first, first + WORDS_PER_SEGMENT);
    segments.push({
      id: segments.length,
      start: part[0].start,
      end: part.at(-1).end,
      text: part.map((word) => word.word).join(" "),
      words: part,
      speaker: `SPEAKER_0${segments.length % 2}`,
    });
  }
  const time = new Date().toISOString();
  const project = {
    version: 1,
    videoPath: clip,
    words,
    segments,
    cutRanges: [],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    globalGainDb: 0,
    silenceTrimGroups: [],
    timelineMarkers: [],
    language: "en",
    createdAt: time,
    modifiedAt: time,
    zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
    additionalClips: [],
  };
  const file = path.join(folder, `${name}.qprj`);
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

/**
 * Loads the project through Load Project (the start screen's button the first time, the
 * File menu after) and resolves the milliseconds from the press to the painted frame
 * whose first word is `firstWord`.
 */
async function timedLoad(app, file, firstWord, fromStartScreen) {
  await app.run(
    `
    const [firstWord] = args;
    window.__benchLoad = new Promise((resolve) => {
      let start = null;
      const onClick = (event) => {
        const pressed = event.target.closest?.("button, [role='menuitem']");
        if (pressed && pressed.textContent.trim() === "Load Project") start = performance.now();
      };
      document.addEventListener("click", onClick, true);
      const shown = () => document.getElementById("word-0")?.textContent.trim() === firstWord;
      const observer = new MutationObserver(() => {
        if (start === null || !shown()) return;
        observer.disconnect();
        document.removeEventListener("click", onClick, true);
        // The frame is painted once the animation frame has run and control returns.
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
  `,
    firstWord,
  );
  await answerNextDialog(app, file);
  if (fromStartScreen) await click(app, "Load Project");
  else await fileMenu(app, "Load Project");
  return app.run("return await window.__benchLoad;");
}

/**
 * Presses `key` and resolves the milliseconds from the key's arrival to the painted frame:
 * with `tinted`, the frame in which word 1 carries the cut tint (and, as `updated`, the
 * time the tint reached the DOM); else the next frame.
 */
async function timedKey(app, key, tinted) {
  await app.run(
    `
    const [tinted] = args;
    window.__benchKey = new Promise((resolve) => {
      let start = null;
      let updated = null;
      const painted = () =>
        requestAnimationFrame(() => setTimeout(() => resolve({ painted: performance.now() - start, updated }), 0));
      const word = document.getElementById("word-1");
      const observer = new MutationObserver(() => {
        if (start === null || !word.classList.contains("word--zone-cut")) return;
        observer.disconnect();
        updated = performance.now() - start;
        painted();
      });
      if (tinted) observer.observe(word, { attributes: true, attributeFilter: ["class"] });
      window.addEventListener("keydown", () => {
        start = performance.now();
        if (!tinted) painted();
      }, { capture: true, once: true });
    });
  `,
    tinted,
  );
  await app.driver.actions().sendKeys(key).perform();
  return app.run("return await window.__benchKey;");
}

/** Selects words 1 and 2 (0.3 s to 0.85 s, inside the clip) with the pointer and times the keys. */
async function timedKeys(app) {
  const box = (index) => app.driver.findElement(By.id(`word-${index}`));
  await app.driver.wait(until.elementLocated(By.id("word-2")), TIMEOUT_MS);
  // Zones are refused until the media's duration is known.
  await app.driver.wait(
    () => app.run("return document.querySelector('.player video')?.readyState >= 1;"),
    TIMEOUT_MS,
    "the clip never loaded",
  );
  await app.driver
    .actions()
    .move({ origin: await box(1) })
    .click()
    .perform();
  await app.driver
    .actions()
    .keyDown(Key.SHIFT)
    .move({ origin: await box(2) })
    .click()
    .keyUp(Key.SHIFT)
    .perform();
  const cuts = [];
  const ignored = [];
  for (let round = 0; round < KEY_ROUNDS; round++) {
    ignored.push(await timedKey(app, IGNORED_KEY, false));
    cuts.push(await timedKey(app, Key.DELETE, true));
    await untint(app);
  }
  return { cuts, ignored };
}

async function untint(app) {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
  await app.driver.wait(
    () => app.run("return !document.getElementById('word-1').classList.contains('word--zone-cut');"),
    TIMEOUT_MS,
    "undo did not remove the cut",
  );
}

/** Word boxes in the DOM after scrolling the list to the fraction of its height. */
function wordBoxesAt(app, fraction) {
  return app.run(
    `
    const list = document.querySelector(".transcript-list");
    list.scrollTop = (list.scrollHeight - list.clientHeight) * args[0];
    for (let i = 0; i < 10; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const boxes = document.querySelectorAll("[data-word-index]");
    return { boxes: boxes.length, first: Number(boxes[0]?.dataset.wordIndex ?? -1), paragraphs: document.querySelectorAll(".transcript-list__item").length };
  `,
    fraction,
  );
}

async function main() {
  const folder = path.join(os.homedir(), "bench-transcript");
  mkdirSync(folder, { recursive: true });
  const clip = makeClip(folder);
  const projects = [];
  for (let round = 0; round < LOAD_ROUNDS; round++) {
    for (const [size, count] of [
      ["small", SMALL_WORDS],
      ["large", LARGE_WORDS],
    ]) {
      const firstWord = `${size}${round}`;
      projects.push({ size, firstWord, file: writeProject(folder, firstWord, count, firstWord, clip) });
    }
  }

  const service = await startProcessingService();
  let app;
  try {
    app = await launchApp();
    const loads = { small: [], large: [] };
    for (const [index, project] of projects.entries()) {
      loads[project.size].push(await timedLoad(app, project.file, project.firstWord, index === 0));
    }

    // How much of the load is the host reading the file through the bridge.
    const largeFile = projects.at(-1).file;
    const reads = [];
    for (let round = 0; round < LOAD_ROUNDS; round++) {
      reads.push(
        await app.run(
          `const start = performance.now();
           const text = await window.quillora.readTextFile(args[0]);
           return { ms: performance.now() - start, size: text.length };`,
          largeFile,
        ),
      );
    }

    const large = await timedKeys(app);
    const top = await wordBoxesAt(app, 0);
    const middle = await wordBoxesAt(app, 0.5);
    const end = await wordBoxesAt(app, 1);
    // The same Delete on a short transcript tells what the 50,000 words themselves cost.
    const smallFile = writeProject(folder, "smallkeys", SMALL_WORDS, "smallkeys", clip);
    await timedLoad(app, smallFile, "smallkeys", false);
    const small = await timedKeys(app);

    const smallLoad = median(loads.small);
    const largeLoad = median(loads.large);
    const cut = median(large.cuts.map((times) => times.painted));
    const cutInDom = median(large.cuts.map((times) => times.updated));
    const baseKey = median(large.ignored.map((times) => times.painted));
    const smallCut = median(small.cuts.map((times) => times.painted));
    const smallCutInDom = median(small.cuts.map((times) => times.updated));
    console.log(`transcript editor, ${LARGE_WORDS.toLocaleString("en")} words (medians)`);
    console.log(
      `  first render  ${LARGE_WORDS} words: ${ms(largeLoad)}   ${SMALL_WORDS} words (baseline): ${ms(smallLoad)}   ratio ${(largeLoad / smallLoad).toFixed(2)}`,
    );
    console.log(
      `    of which the host reads the ${(reads[0].size / 1e6).toFixed(1)} MB file: ${ms(median(reads.map((read) => read.ms)))}`,
    );
    console.log(
      `  Delete to tinted frame: ${ms(cut)}   ignored key to next frame (baseline): ${ms(baseKey)}   ratio ${(cut / baseKey).toFixed(2)}`,
    );
    console.log(
      `  Delete to tint in the DOM (before the frame): ${ms(cutInDom)}   ${SMALL_WORDS} words: ${ms(smallCutInDom)}   ratio ${(cutInDom / smallCutInDom).toFixed(2)}`,
    );
    console.log(
      `  Delete to tinted frame, ${SMALL_WORDS} words: ${ms(smallCut)}   ${LARGE_WORDS} against ${SMALL_WORDS} words: ratio ${(cut / smallCut).toFixed(2)}`,
    );
    for (const [where, count] of [
      ["top", top],
      ["middle", middle],
      ["end", end],
    ]) {
      console.log(
        `  word boxes in the DOM at the ${where}: ${count.boxes} of ${LARGE_WORDS} (${count.paragraphs} paragraphs, first word ${count.first})`,
      );
    }
    await invoke(app, "delete_autosave", {});
  } finally {
    await app?.quit();
    await service.stop();
  }
}

await main();

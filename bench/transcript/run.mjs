// Transcript editing in the real window, timed with the page's own clock:
//  - first render: from the press on "Load Project" to the first painted frame showing the
//    loaded transcript, for a 50,000-word project against a 100-word one (same path), and
//    how much of it the host's reading of the file takes;
//  - cut: from a Delete key press over selected words to the painted frame with the cut
//    tint, against a key the app ignores (the frame an empty key handler costs), and the
//    same Delete on the 100-word project;
//  - how many word boxes the DOM holds at the top and after scrolling, out of 50,000.
// Run inside scripts/with-test-env: `node bench/transcript/run.mjs`.
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../../e2e/lib/app.mjs";
import { startProcessingService } from "../../e2e/lib/processingService.mjs";
import { Key } from "../../e2e/lib/webdriver.mjs";
import { median, ms, selectWordsOneAndTwo, timedLoad } from "../lib/measures.mjs";
import { makeClip, writeProject } from "../lib/projects.mjs";
import { size } from "../lib/smoke.mjs";

const LARGE_WORDS = size(50000, 2000);
const SMALL_WORDS = 100;
const LOAD_ROUNDS = size(3, 1);
const KEY_ROUNDS = size(15, 2);
/** A key no shortcut uses and the page does nothing with. */
const IGNORED_KEY = "m";
const TIMEOUT_MS = 60000;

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
  const cuts = [];
  const ignored = [];
  for (let round = 0; round < KEY_ROUNDS; round++) {
    // A cut empties the selection and its undo does not bring it back: select again each round.
    await selectWordsOneAndTwo(app, TIMEOUT_MS);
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

// Long documents in the real window, 50,000 words (a five-hour recording):
//  - the longest frame gap of the page (its thread busy) during Load Project, Save, the
//    keyboard save and the autosave, against the longest gap of the idle window in the
//    same run;
//  - Load Project time to the painted transcript against a 100-word project;
//  - memory (PSS of the app and its WebKit processes): the empty editor, the loaded
//    document when idle, and after autosaves;
//  - whether an autosave of an unchanged document is skipped.
// Run inside scripts/with-test-env (and a private network namespace, for the processing
// service): `node bench/documents/run.mjs`.
import { existsSync, mkdirSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../../e2e/lib/app.mjs";
import { answerNextDialog, fileMenu } from "../../e2e/lib/editor.mjs";
import { startProcessingService } from "../../e2e/lib/processingService.mjs";
import { By, Key, until } from "../../e2e/lib/webdriver.mjs";
import {
  appMemoryMiB,
  median,
  ms,
  sleep,
  startFrameGaps,
  stopFrameGaps,
  timedLoad,
} from "../lib/measures.mjs";
import { makeClip, writeProject } from "../lib/projects.mjs";

const LARGE_WORDS = 50000;
const SMALL_WORDS = 100;
const LOAD_ROUNDS = 2;
const SAVE_ROUNDS = 3;
const IDLE_MS = 3000;
/** Time for the page to settle (and collect garbage) before memory is read. */
const SETTLE_MS = 8000;
/** After the work is seen done, frames keep being recorded this long. */
const TAIL_MS = 500;
const AUTOSAVE_WAIT_MS = 75000;
const TIMEOUT_MS = 60000;

const mib = (value) => `${value.toFixed(0)} MiB`;
const modified = (file) => (existsSync(file) ? statSync(file).mtimeMs : 0);

async function waitForChange(file, before, timeout) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (modified(file) !== before) return true;
    await sleep(20);
  }
  return false;
}

/** Records frame gaps while `work` runs and until `file` has been rewritten. */
async function gapsWhileWriting(app, file, work) {
  const before = modified(file);
  await startFrameGaps(app);
  await work();
  const written = await waitForChange(file, before, TIMEOUT_MS);
  await sleep(TAIL_MS);
  const gaps = await stopFrameGaps(app);
  if (!written) throw new Error(`${file} was not written`);
  return gaps;
}

async function idleGaps(app) {
  await startFrameGaps(app);
  await sleep(IDLE_MS);
  return stopFrameGaps(app);
}

/** Cuts words 1 and 2 (selected with the pointer) so the document changes. */
async function cutTwoWords(app) {
  const box = (index) => app.driver.findElement(By.id(`word-${index}`));
  await app.driver.wait(until.elementLocated(By.id("word-2")), TIMEOUT_MS);
  await app.driver.wait(
    () =>
      app.run(
        "return document.querySelector('.player video')?.readyState >= 1;",
      ),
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
  await app.driver.actions().sendKeys(Key.DELETE).perform();
  await app.driver.wait(
    () =>
      app.run(
        "return document.getElementById('word-1').classList.contains('word--zone-cut');",
      ),
    TIMEOUT_MS,
    "the cut was not made",
  );
}

async function main() {
  const folder = path.join(os.homedir(), "bench-documents");
  mkdirSync(folder, { recursive: true });
  const clip = makeClip(folder);
  const projects = [];
  for (let round = 0; round < LOAD_ROUNDS; round++) {
    for (const [size, count] of [
      ["small", SMALL_WORDS],
      ["large", LARGE_WORDS],
    ]) {
      const firstWord = `${size}${round}`;
      projects.push({
        size,
        firstWord,
        file: writeProject(folder, firstWord, count, firstWord, clip),
      });
    }
  }
  const savedFile = path.join(folder, "saved.qprj");
  const autosaveFile = path.join(
    process.env.XDG_DATA_HOME,
    "com.quillora.app",
    "autosave.json",
  );

  const service = await startProcessingService();
  let app;
  try {
    app = await launchApp();
    await sleep(SETTLE_MS);
    const emptyMemory = appMemoryMiB();

    const loads = { small: [], large: [] };
    const loadGaps = [];
    for (const [index, project] of projects.entries()) {
      if (project.size === "large") await startFrameGaps(app);
      loads[project.size].push(
        await timedLoad(app, project.file, project.firstWord, index === 0),
      );
      if (project.size === "large") {
        await sleep(TAIL_MS);
        loadGaps.push(await stopFrameGaps(app));
      }
    }
    await sleep(SETTLE_MS);
    const loadedMemory = appMemoryMiB();
    const idle = await idleGaps(app);

    const saves = [];
    await answerNextDialog(app, savedFile);
    saves.push(
      await gapsWhileWriting(app, savedFile, () => fileMenu(app, "Save As")),
    );
    for (let round = 1; round < SAVE_ROUNDS; round++) {
      saves.push(
        await gapsWhileWriting(app, savedFile, () => fileMenu(app, "Save")),
      );
    }
    const keyboardSaves = [];
    for (let round = 0; round < SAVE_ROUNDS; round++) {
      keyboardSaves.push(
        await gapsWhileWriting(app, savedFile, () =>
          app.driver
            .actions()
            .keyDown(Key.CONTROL)
            .sendKeys("s")
            .keyUp(Key.CONTROL)
            .perform(),
        ),
      );
    }

    // The autosave fires once a minute; the first after loading writes, the next ones
    // only when the document changed.
    const autosaves = [];
    const autosaveMemory = [];
    for (let round = 0; round < 2; round++) {
      if (round > 0) await cutTwoWords(app);
      const before = modified(autosaveFile);
      await startFrameGaps(app);
      const written = await waitForChange(
        autosaveFile,
        before,
        AUTOSAVE_WAIT_MS,
      );
      await sleep(TAIL_MS);
      autosaves.push(await stopFrameGaps(app));
      if (!written) throw new Error("no autosave was written");
      await sleep(SETTLE_MS);
      autosaveMemory.push(appMemoryMiB());
    }
    const beforeSkip = modified(autosaveFile);
    const rewritten = await waitForChange(
      autosaveFile,
      beforeSkip,
      AUTOSAVE_WAIT_MS,
    );

    const longest = (runs) => Math.max(...runs.map((run) => run.longest));
    const line = (label, runs) =>
      console.log(
        `  ${label}: longest frame gap ${ms(longest(runs))} (idle baseline ${ms(idle.longest)}, ratio ${(longest(runs) / idle.longest).toFixed(2)}), gaps over 50 ms: ${runs.reduce((sum, run) => sum + run.over50, 0)}`,
      );
    const smallLoad = median(loads.small);
    const largeLoad = median(loads.large);
    console.log(`long documents, ${LARGE_WORDS.toLocaleString("en")} words`);
    console.log(
      `  Load Project to painted transcript: ${ms(largeLoad)}   ${SMALL_WORDS} words (baseline): ${ms(smallLoad)}   ratio ${(largeLoad / smallLoad).toFixed(2)}`,
    );
    line("Load Project", loadGaps);
    line("Save", saves);
    line("keyboard save", keyboardSaves);
    line("autosave", autosaves);
    console.log(
      `  memory: empty editor ${mib(emptyMemory)}   loaded, idle ${mib(loadedMemory)}   ratio ${(loadedMemory / emptyMemory).toFixed(2)}`,
    );
    console.log(
      `  memory after autosaves: ${autosaveMemory.map(mib).join(", ")}   unchanged document autosaved again: ${rewritten ? "yes" : "no"}`,
    );
    await invoke(app, "delete_autosave", {});
  } finally {
    await app?.quit();
    await service.stop();
  }
}

await main();

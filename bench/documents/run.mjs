// Long documents in the real window, 50,000 words (a five-hour recording):
//  - how long the page's thread is held up during Load Project, Save, the keyboard save
//    and the autosave: the longest gap between its animation frames against the longest
//    gap of the idle window in the same run; the most processor time the page's thread
//    used between two frames, against one frame (frame gaps on a busy machine also count
//    the times the thread got no processor; its processor time does not); and the
//    processor time the page's thread used meanwhile against its idle use;
//  - Load Project time to the painted transcript against a 100-word project, both after a
//    first load from the start screen (the editor's first showing, timed on its own);
//  - memory (PSS, USS and private dirty pages of the app and its WebKit processes): the
//    empty editor, the loaded document when idle, after saves and autosaves, and after a
//    run of edits each saved, once the page has been idle a while;
//  - whether an autosave of an unchanged document is skipped.
// WebDriver's own scripts in the page are run once before each recording of a load or a
// save (see warmUpDriver), so the recording holds the editor's work and not theirs.
// Run inside scripts/with-test-env (and a private network namespace, for the processing
// service): `node bench/documents/run.mjs`. With QUILLORA_BENCH_SMOKE=1 it runs the same steps
// on a few hundred words, once each (the autosave still waits for its timer, once).
import { existsSync, mkdirSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../../e2e/lib/app.mjs";
import { answerNextDialog, fileMenu } from "../../e2e/lib/editor.mjs";
import { startProcessingService } from "../../e2e/lib/processingService.mjs";
import { Key, until } from "../../e2e/lib/webdriver.mjs";
import {
  appMemoryMiB,
  median,
  ms,
  selectWordsOneAndTwo,
  sleep,
  startFrameGaps,
  stopFrameGaps,
  timedLoad,
  warmUpDriver,
} from "../lib/measures.mjs";
import { makeClip, writeProject } from "../lib/projects.mjs";
import { size } from "../lib/smoke.mjs";

const LARGE_WORDS = size(50000, 300);
const SMALL_WORDS = 100;
/**
 * Each load ends with the first frame painted after it, so its time moves by whole frames
 * (some 17 ms) with where its work falls between two of them, and the 100-word load takes
 * one frame or two. So the times come from more rounds than the memory figures may see (they
 * count the loaded documents that the undo history keeps): LOAD_ROUNDS first, and after the
 * memory's last reading LATE_LOAD_ROUNDS more, of both sizes in turn as before.
 */
const LOAD_ROUNDS = size(3, 1);
const LATE_LOAD_ROUNDS = size(4, 1);
const SAVE_ROUNDS = size(3, 1);
const AUTOSAVE_ROUNDS = size(2, 1);
/** Long enough for an idle window that matches an autosave's window below. */
const IDLE_MS = size(3000, 500);
/** Time for the page to settle (and collect garbage) before memory is read. */
const SETTLE_MS = size(8000, 500);
/** After the work is seen done, frames keep being recorded this long. */
const TAIL_MS = 500;
/**
 * The autosave fires on its own timer: its window is this long before the snapshot was
 * written (building and sending it) and TAIL_MS after.
 */
const AUTOSAVE_LEAD_MS = 2500;
const AUTOSAVE_WAIT_MS = 75000;
/** How long an unchanged document is watched for an autosave that should not come. */
const SKIP_WAIT_MS = size(AUTOSAVE_WAIT_MS, 1000);
/**
 * An hour of autosaves cannot wait for the timer: the keyboard save goes the same way (the
 * document worker builds and writes the text, then is replaced once idle), so the memory
 * is followed over this many edits each followed by a keyboard save, spaced like requests
 * that come minutes apart (the worker is replaced in between).
 */
const SOAK_ROUNDS = size(20, 2);
const SOAK_SPACING_MS = size(3000, 200);
/** The memory is read after every this many rounds of the soak. */
const SOAK_READ_EVERY = size(5, 1);
/**
 * Read every few seconds, the web process's memory climbs through a run of edits and saves
 * (by some 2 MiB a round, measured) and falls back once the page has been idle a while, as
 * its collector and allocator return what the edits left: so the memory is read once more
 * after this long an idle spell, which tells what the run really kept.
 */
const SOAK_SETTLE_MS = size(15000, 500);
const TIMEOUT_MS = 60000;
/** One frame: the longest the page's thread may be held up between two frames. */
const FRAME_MS = 16;

const mib = ({ pss, uss, dirty }) => `${pss.toFixed(0)}/${uss.toFixed(0)}/${dirty.toFixed(0)} MiB`;
const ratio = (a, b) =>
  `${(a.pss / b.pss).toFixed(2)}/${(a.uss / b.uss).toFixed(2)}/${(a.dirty / b.dirty).toFixed(2)}`;
const modified = (file) => (existsSync(file) ? statSync(file).mtimeMs : 0);

async function waitForChange(file, before, timeout) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (modified(file) !== before) return true;
    await sleep(20);
  }
  return false;
}

/** Records the page while `work` runs and until `file` has been rewritten. */
async function measureWrite(app, file, work) {
  const before = modified(file);
  await warmUpDriver(app);
  await startFrameGaps(app);
  await work();
  const written = await waitForChange(file, before, TIMEOUT_MS);
  await sleep(TAIL_MS);
  const run = await stopFrameGaps(app);
  if (!written) throw new Error(`${file} was not written`);
  return run;
}

/** Records the page until the autosave's timer has written a snapshot. */
async function measureAutosave(app, file) {
  const before = modified(file);
  await startFrameGaps(app);
  const written = await waitForChange(file, before, AUTOSAVE_WAIT_MS);
  await sleep(TAIL_MS);
  const at = modified(file);
  const run = await stopFrameGaps(app, at - AUTOSAVE_LEAD_MS, at + TAIL_MS);
  if (!written) throw new Error("no autosave was written");
  return run;
}

async function measureIdle(app) {
  await startFrameGaps(app);
  await sleep(IDLE_MS);
  return stopFrameGaps(app);
}

/** Cuts words 1 and 2 (selected with the pointer) so the document changes. */
async function cutTwoWords(app) {
  await selectWordsOneAndTwo(app, TIMEOUT_MS);
  await app.driver.actions().sendKeys(Key.DELETE).perform();
  await app.driver.wait(
    () => app.run("return document.getElementById('word-1').classList.contains('word--zone-cut');"),
    TIMEOUT_MS,
    "the cut was not made",
  );
}

/** Takes the cut back with Ctrl+Z. */
async function undoCut(app) {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
  await app.driver.wait(
    () => app.run("return !document.getElementById('word-1').classList.contains('word--zone-cut');"),
    TIMEOUT_MS,
    "undo did not remove the cut",
  );
}

function report(label, runs, idle) {
  const longest = Math.max(...runs.map((run) => run.longest));
  const longestBusy = Math.max(...runs.map((run) => run.longestBusy));
  const busy = median(runs.map((run) => run.busyMs));
  const span = median(runs.map((run) => run.spanMs));
  const idleBusy = (idle.busyMs / idle.spanMs) * span;
  console.log(
    `  ${label}: longest frame gap ${ms(longest)} (idle ${ms(idle.longest)}, ratio ${(longest / idle.longest).toFixed(2)}); ` +
      `most page-thread time between two frames ${ms(longestBusy)} (idle ${ms(idle.longestBusy)}; goal ${ms(FRAME_MS)}); ` +
      `page thread busy ${ms(busy)} of ${ms(span)} (idle ${ms(idleBusy)}) (medians of ${runs.length})`,
  );
}

async function main() {
  const folder = path.join(os.homedir(), "bench-documents");
  mkdirSync(folder, { recursive: true });
  const clip = makeClip(folder);
  const projects = [
    { size: "first", firstWord: "first", file: writeProject(folder, "first", SMALL_WORDS, "first", clip) },
  ];
  for (let round = 0; round < LOAD_ROUNDS + LATE_LOAD_ROUNDS; round++) {
    for (const [size, count] of [
      ["small", SMALL_WORDS],
      ["large", LARGE_WORDS],
    ]) {
      const firstWord = `${size}${round}`;
      projects.push({
        size,
        firstWord,
        late: round >= LOAD_ROUNDS,
        file: writeProject(folder, firstWord, count, firstWord, clip),
      });
    }
  }
  const savedFile = path.join(folder, "saved.qprj");
  const autosaveFile = path.join(process.env.XDG_DATA_HOME, "com.quillora.app", "autosave.json");

  const service = await startProcessingService();
  let app;
  try {
    app = await launchApp();
    await sleep(SETTLE_MS);
    const emptyMemory = appMemoryMiB();

    const loads = { first: [], small: [], large: [] };
    const loadRuns = [];
    let smallMemory = null;
    /** Loads the projects in turn, the first from the start screen. */
    const loadEach = async (list) => {
      for (const project of list) {
        if (project === projects[0]) {
          loads.first.push(await timedLoad(app, project.file, project.firstWord, true));
          // The media's player and the page's first document, without the long transcript.
          await sleep(SETTLE_MS);
          smallMemory = appMemoryMiB();
          continue;
        }
        // Both sizes load under the same conditions (the harness warmed up, the frames recorded),
        // so the recording's own work weighs on the baseline as on the long document.
        await warmUpDriver(app);
        await startFrameGaps(app);
        loads[project.size].push(await timedLoad(app, project.file, project.firstWord, false));
        await sleep(TAIL_MS);
        const run = await stopFrameGaps(app);
        if (project.size === "large") loadRuns.push(run);
      }
    };
    await loadEach(projects.filter((project) => !project.late));
    await sleep(SETTLE_MS);
    const loadedMemory = appMemoryMiB();
    const idle = await measureIdle(app);

    const saves = [];
    await answerNextDialog(app, savedFile);
    saves.push(await measureWrite(app, savedFile, () => fileMenu(app, "Save As")));
    for (let round = 1; round < SAVE_ROUNDS; round++) {
      saves.push(await measureWrite(app, savedFile, () => fileMenu(app, "Save")));
    }
    const keyboardSaves = [];
    for (let round = 0; round < SAVE_ROUNDS; round++) {
      keyboardSaves.push(
        await measureWrite(app, savedFile, () =>
          app.driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform(),
        ),
      );
    }
    await sleep(SETTLE_MS);
    const savedMemory = appMemoryMiB();

    // The autosave fires once a minute, and writes only when the document changed.
    const autosaves = [];
    const autosaveMemory = [];
    for (let round = 0; round < AUTOSAVE_ROUNDS; round++) {
      await (round % 2 === 0 ? cutTwoWords(app) : undoCut(app));
      autosaves.push(await measureAutosave(app, autosaveFile));
      await sleep(SETTLE_MS);
      autosaveMemory.push(appMemoryMiB());
    }
    const beforeSkip = modified(autosaveFile);
    const rewritten = await waitForChange(autosaveFile, beforeSkip, SKIP_WAIT_MS);

    const soakMemory = [];
    for (let round = 1; round <= SOAK_ROUNDS; round++) {
      // The autosave rounds left the cut in place when they were odd in number.
      await ((round + AUTOSAVE_ROUNDS) % 2 === 1 ? cutTwoWords(app) : undoCut(app));
      const before = modified(savedFile);
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
      if (!(await waitForChange(savedFile, before, TIMEOUT_MS)))
        throw new Error("the keyboard save wrote nothing");
      await sleep(SOAK_SPACING_MS);
      if (round % SOAK_READ_EVERY === 0) soakMemory.push(appMemoryMiB());
    }
    await sleep(SOAK_SETTLE_MS);
    const soakSettled = appMemoryMiB();
    await loadEach(projects.filter((project) => project.late));

    const smallLoad = median(loads.small);
    const largeLoad = median(loads.large);
    console.log(`long documents, ${LARGE_WORDS.toLocaleString("en")} words`);
    console.log(
      `  Load Project to painted transcript: ${ms(largeLoad)}   ${SMALL_WORDS} words (baseline): ${ms(smallLoad)}   ratio ${(largeLoad / smallLoad).toFixed(2)} ` +
        `(medians of ${LOAD_ROUNDS + LATE_LOAD_ROUNDS}; each in order: ${loads.large.map((time) => time.toFixed(0)).join(", ")} ms and ` +
        `${loads.small.map((time) => time.toFixed(0)).join(", ")} ms)`,
    );
    console.log(
      `  first Load Project after start (${SMALL_WORDS} words, from the start screen): ${ms(loads.first[0])}`,
    );
    report("Load Project", loadRuns, idle);
    report("Save", saves, idle);
    report("keyboard save", keyboardSaves, idle);
    report("autosave", autosaves, idle);
    console.log(
      `  memory (PSS/USS/private dirty): empty editor ${mib(emptyMemory)}   ${SMALL_WORDS} words loaded ${mib(smallMemory)}   ` +
        `${LARGE_WORDS} words loaded, idle ${mib(loadedMemory)}   ratio to empty ${ratio(loadedMemory, emptyMemory)}, ` +
        `to ${SMALL_WORDS} words ${ratio(loadedMemory, smallMemory)}`,
    );
    console.log(
      `  memory after ${SAVE_ROUNDS * 2} saves: ${mib(savedMemory)}   after each autosave: ${autosaveMemory.map(mib).join(", ")}   ` +
        `unchanged document autosaved again: ${rewritten ? "yes" : "no"}`,
    );
    console.log(
      `  memory over ${SOAK_ROUNDS} edits each saved, every ${SOAK_READ_EVERY}: ${soakMemory.map(mib).join(", ")}   ` +
        `idle ${SOAK_SETTLE_MS / 1000} s after: ${mib(soakSettled)}, ratio to loaded idle ${ratio(soakSettled, loadedMemory)}`,
    );
    await invoke(app, "delete_autosave", {});
  } finally {
    await app?.quit();
    await service.stop();
  }
}

await main();

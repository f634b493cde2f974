// Measuring in the real window: medians, the time from Load Project to the painted
// transcript, the page's frame gaps, and the memory of the app's processes.
import { readdirSync, readFileSync } from "node:fs";
import { answerNextDialog, button, click, fileMenu } from "../../e2e/lib/editor.mjs";
import { By, Key, until } from "../../e2e/lib/webdriver.mjs";

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const ms = (value) => `${value.toFixed(1)} ms`;
export const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/**
 * Loads the project through Load Project (the start screen's button the first time, the
 * File menu after) and resolves the milliseconds from the press to the painted frame
 * whose first word is `firstWord`.
 */
export async function timedLoad(app, file, firstWord, fromStartScreen) {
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
 * Has WebDriver find the toolbar's File button and ask whether it is shown and enabled, as
 * it does before a click. It answers with scripts it runs in the page, which the page
 * compiles again, it seems, once its collector has let them go: without this, one of two
 * runs measured a keyboard save with a single task of 89 ms on the page's thread, against
 * 3-8 ms in nine runs with it. That is the harness's work, not the editor's, so it is done
 * before a measurement starts.
 */
export async function warmUpDriver(app) {
  const file = await button(app, "File", { within: "//*[@role='toolbar']" });
  await file.isDisplayed();
}

/**
 * How often the page thread's processor time is read while frames are recorded: often
 * enough to tell how much of one frame gap the thread spent running.
 */
const SAMPLE_MS = 4;

/**
 * Starts recording the page's frame gaps: the time between consecutive animation frames.
 * A frame gap longer than one frame means the page's thread was busy, or that it did not
 * get a processor at all (on a busy machine), so the longest gap bounds the longest task
 * from above. The page's thread's processor time is sampled beside it, which tells the two
 * apart: the processor time the thread used within one gap is what held that frame up.
 */
export async function startFrameGaps(app) {
  await app.run(`
    const record = { gaps: [], running: true };
    let last = performance.now();
    const frame = (now) => {
      record.gaps.push([performance.timeOrigin + now, now - last]);
      last = now;
      if (record.running) requestAnimationFrame(frame);
    };
    requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); });
    window.__benchFrames = record;
  `);
  const sample = () => [performance.timeOrigin + performance.now(), pageThreadNs()];
  const sampler = { samples: [sample()] };
  sampler.timer = setInterval(() => sampler.samples.push(sample()), SAMPLE_MS);
  app.__benchSampler = sampler;
}

/** The page thread's processor time (ns) up to `time`, between the samples around it. */
function busyUntil(samples, time) {
  let low = 0;
  let high = samples.length - 1;
  if (time <= samples[0][0]) return samples[0][1];
  if (time >= samples[high][0]) return samples[high][1];
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (samples[middle][0] <= time) low = middle;
    else high = middle;
  }
  const [t0, b0] = samples[low];
  const [t1, b1] = samples[high];
  return b0 + ((b1 - b0) * (time - t0)) / Math.max(t1 - t0, 1e-6);
}

/**
 * Stops the recording. Resolves, for the frames that ended in [from, to] (wall-clock
 * milliseconds; all by default): the longest gap and the gaps over 50 ms; the most
 * processor time the page's thread used within one gap (`longestBusy`, ms); and the
 * milliseconds the page's thread ran in that time.
 */
export async function stopFrameGaps(app, from = 0, to = Infinity) {
  const sampler = app.__benchSampler;
  clearInterval(sampler.timer);
  sampler.samples.push([performance.timeOrigin + performance.now(), pageThreadNs()]);
  const frames = await app.run(`
    const record = window.__benchFrames;
    record.running = false;
    return record.gaps;
  `);
  const kept = frames.filter(([end]) => end >= from && end <= to);
  const gaps = kept.map(([, gap]) => gap);
  const busyInGaps = kept.map(
    ([end, gap]) => (busyUntil(sampler.samples, end) - busyUntil(sampler.samples, end - gap)) / 1e6,
  );
  const inside = sampler.samples.filter(([time]) => time >= from && time <= to);
  const busyMs = inside.length > 1 ? (inside.at(-1)[1] - inside[0][1]) / 1e6 : 0;
  const spanMs = inside.length > 1 ? inside.at(-1)[0] - inside[0][0] : 0;
  return {
    longest: Math.max(0, ...gaps),
    over50: gaps.filter((gap) => gap > 50).length,
    longestBusy: Math.max(0, ...busyInGaps),
    busyMs,
    spanMs,
  };
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // the process ended meanwhile
    }
  }
  const found = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.pop();
    found.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return found;
}

/** The process of this test session (HOME is ours) whose command name is `name`. */
function ownProcess(name) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== name) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (environment.includes(`HOME=${process.env.HOME}`)) return Number(entry);
    } catch {
      // not ours to read, or gone
    }
  }
  throw new Error(`the app's process ${name} was not found`);
}

const appProcess = () => ownProcess("quillora");

let pageThread = null;
/** Nanoseconds the web process's main thread (the page's thread) has run so far. */
function pageThreadNs() {
  pageThread ??= ownProcess("WebKitWebProces");
  try {
    return Number(readFileSync(`/proc/${pageThread}/task/${pageThread}/schedstat`, "utf8").split(" ")[0]);
  } catch {
    pageThread = null;
    return 0;
  }
}

/**
 * Memory in MiB of the app and its WebKit processes (web content and network): PSS, which
 * shares the common libraries fairly between all processes that map them (so it also moves
 * with other programs using WebKit on the machine); USS, the pages only these processes
 * hold (which also counts a library's pages while no other program maps them); and the
 * private dirty pages, the memory the processes wrote themselves (heaps and the like),
 * which other programs do not move.
 */
export function appMemoryMiB() {
  let pss = 0;
  let uss = 0;
  let dirty = 0;
  for (const pid of processTree(appProcess())) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
      pss += field("Pss");
      uss += field("Private_Clean") + field("Private_Dirty");
      dirty += field("Private_Dirty");
    } catch {
      // gone
    }
  }
  return { pss: pss / 1024, uss: uss / 1024, dirty: dirty / 1024 };
}

/**
 * Selects words 1 and 2 with the pointer once the clip has loaded (zones are refused until
 * the media's duration is known).
 */
export async function selectWordsOneAndTwo(app, timeoutMs) {
  const box = (index) => app.driver.findElement(By.id(`word-${index}`));
  await app.driver.wait(until.elementLocated(By.id("word-2")), timeoutMs);
  await app.driver.wait(
    () => app.run("return document.querySelector('.player video')?.readyState >= 1;"),
    timeoutMs,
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
}

// Measuring in the real window: medians, the time from Load Project to the painted
// transcript, the page's frame gaps, and the memory of the app's processes.
import { readdirSync, readFileSync } from "node:fs";
import { answerNextDialog, click, fileMenu } from "../../e2e/lib/editor.mjs";

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const ms = (value) => `${value.toFixed(1)} ms`;
export const sleep = (milliseconds) =>
  new Promise((resolve) => setTimeout(resolve, milliseconds));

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
 * Starts recording the page's frame gaps: the time between consecutive animation frames.
 * A frame gap longer than one frame means the page's thread was busy (or the frame was
 * not presented); the longest gap bounds the longest task from above.
 */
export async function startFrameGaps(app) {
  await app.run(`
    const record = { gaps: [], running: true };
    let last = performance.now();
    const frame = (now) => {
      record.gaps.push(now - last);
      last = now;
      if (record.running) requestAnimationFrame(frame);
    };
    requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); });
    window.__benchFrames = record;
  `);
}

/** Stops the recording; resolves the longest gap, the frames counted and the gaps over 50 ms. */
export async function stopFrameGaps(app) {
  return app.run(`
    const record = window.__benchFrames;
    record.running = false;
    const gaps = record.gaps;
    return { longest: Math.max(0, ...gaps), frames: gaps.length, over50: gaps.filter((gap) => gap > 50).length };
  `);
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(
        stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1],
      );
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

/** The app's process of this test session: the one `quillora` whose HOME is ours. */
function appProcess() {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== "quillora")
        continue;
      const environment = readFileSync(`/proc/${entry}/environ`, "utf8").split(
        "\0",
      );
      if (environment.includes(`HOME=${process.env.HOME}`))
        return Number(entry);
    } catch {
      // not ours to read, or gone
    }
  }
  throw new Error("the app's process was not found");
}

/**
 * Proportional set size in MiB of the app and its WebKit processes (web content and
 * network): PSS shares the common libraries fairly between processes.
 */
export function appMemoryMiB() {
  let kib = 0;
  for (const pid of processTree(appProcess())) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kib += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone
    }
  }
  return kib / 1024;
}

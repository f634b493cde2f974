// Hostile project files loaded through "Load Project" in the real window, one after another in
// one app: files that are not JSON, nested to a great depth, far too large, with fields of the
// wrong kind, times out of range, paths to files that are not recordings, and keys aimed at the
// page's object prototypes. For each: what the window did (refused with a message, or loaded),
// whether the page still answered within a second afterwards, and the app's memory; a real
// project loaded last is the baseline. Prints one line the reliability benchmark reads.
// Run inside scripts/with-test-env: `node bench/reliability/projects.mjs`.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../../e2e/lib/app.mjs";
import { answerNextDialog, click, fileMenu } from "../../e2e/lib/editor.mjs";
import { By } from "../../e2e/lib/webdriver.mjs";
import { appMemoryMiB, sleep } from "../lib/measures.mjs";
import { makeClip, writeProject } from "../lib/projects.mjs";
import { size } from "../lib/smoke.mjs";

const OUTCOME_TIMEOUT_MS = 15000;
const ANSWER_TIMEOUT_MS = 1000;

/** A valid project's fields, to be spoilt one at a time. */
function project(clip, fields = {}) {
  const word = (i) => ({ word: `w${i}`, start: i * 0.3, end: i * 0.3 + 0.25, confidence: 0.9 });
  const words = [word(0), word(1), word(2)];
  return {
    version: 1,
    videoPath: clip,
    words,
    segments: [{ id: 0, start: 0, end: 0.85, text: "w0 w1 w2", words, speaker: "SPEAKER_00" }],
    cutRanges: [],
    muteRanges: [],
    gainRanges: [],
    speedRanges: [],
    ...fields,
  };
}

function hostileProjects(folder, clip) {
  const json = (fields) => JSON.stringify(project(clip, fields));
  const depth = size(200000, 20000);
  const playlist = path.join(folder, "loop.m3u8");
  writeFileSync(playlist, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nloop.m3u8\n");
  const cases = {
    "empty file": "",
    "not JSON": "this is not a project\n",
    "JSON cut off": json({}).slice(0, 120),
    "a JSON array": "[1, 2, 3]",
    "JSON null": "null",
    [`arrays nested ${depth.toLocaleString("en")} deep`]: "[".repeat(depth) + "]".repeat(depth),
    [`objects nested ${depth.toLocaleString("en")} deep`]: '{"a":'.repeat(depth) + "1" + "}".repeat(depth),
    "500,001 words": json({
      words: Array.from({ length: 500001 }, (_, i) => ({ word: "a", start: i, end: i })),
    }),
    "a 2 MB videoPath": json({ videoPath: `/${"a".repeat(2000000)}` }),
    "64 MB of spaces": " ".repeat(size(64, 4) * 2 ** 20) + json({}),
    "videoPath /etc/shadow": json({ videoPath: "/etc/shadow" }),
    "videoPath a folder": json({ videoPath: folder }),
    "videoPath a playlist naming itself": json({ videoPath: playlist }),
    "videoPath missing": json({ videoPath: path.join(folder, "gone.mp4") }),
    "videoPath a number": json({ videoPath: 42 }),
    "words not objects": json({ words: [1, "two", null, [3]] }),
    "word times as text and NaN": json({ words: [{ word: "a", start: "x", end: null }] }),
    "word ending before it starts": json({ words: [{ word: "a", start: 5, end: 1 }] }),
    "times of 1e308 and -1e308": json({ cutRanges: [{ id: "c", start: -1e308, end: 1e308 }] }),
    "zones of the wrong kind": json({
      cutRanges: "all",
      muteRanges: [null],
      gainRanges: [{ gainDb: "loud" }],
    }),
    "speed 0 and 1e9": json({
      speedRanges: [
        { id: "s", start: 0, end: 1, speed: 0 },
        { id: "t", start: 1, end: 2, speed: 1e9 },
      ],
    }),
    "segments naming no words": json({ segments: [{ id: 9, start: 0, end: 1, words: [{}], text: 7 }] }),
    "a __proto__ key": `{"__proto__": {"polluted": true}, ${json({}).slice(1)}`,
    "constructor.prototype keys": json({ constructor: { prototype: { polluted: true } } }),
    "lone surrogates and control characters": json({
      words: [{ word: "\ud800\u0000\u202e", start: 0, end: 1 }],
    }),
    "additional clips outside": json({ additionalClips: [{ path: "/etc/passwd" }, { path: null }] }),
    "version 999": json({ version: 999 }),
  };
  const files = Object.entries(cases).map(([name, text], i) => {
    const file = path.join(folder, `hostile-${i}.qprj`);
    writeFileSync(file, text);
    return { name, file };
  });
  return files;
}

/**
 * What the window did with the load of `file`: a message box saying the load failed, or the
 * project's name in the window title (with the text of any notice shown beside it).
 */
async function outcome(app, file) {
  const name = path.basename(file, ".qprj");
  const began = Date.now();
  let last = null;
  while (Date.now() - began < OUTCOME_TIMEOUT_MS) {
    // A project the load mended counts as changed: the next load asks about it, whenever
    // that question shows, and it is left without saving.
    const seen = await app.run(
      `const leave = [...document.querySelectorAll("[role='dialog'] button")].find((b) => b.textContent.trim() === "Don't Save");
       leave?.click();
       const box = document.querySelector("[role='dialog']");
       const text = box && !box.querySelector("h2") ? box.innerText.trim().split("\\n")[0] : "";
       return { text, title: document.title };`,
    );
    if (seen.text.startsWith("Failed to load project")) return { refused: seen.text };
    if (seen.title.replace(/^• /, "").startsWith(`${name} — `)) {
      await sleep(300); // a notice about what was mended follows the load
      const notice = await app.run(
        `const box = document.querySelector("[role='dialog']");
         return box && !box.querySelector("h2") ? box.innerText.trim().split("\\n")[0] : "";`,
      );
      return { loaded: true, notice };
    }
    last = seen;
    await sleep(50);
  }
  return { hung: true, last };
}

/** Milliseconds until the page answers a script, or Infinity past the timeout. */
async function answerMs(app) {
  const began = performance.now();
  const answered = await Promise.race([app.run("return 1"), sleep(ANSWER_TIMEOUT_MS).then(() => 0)]);
  return answered ? performance.now() - began : Infinity;
}

async function main() {
  const folder = path.join(os.homedir(), "bench-hostile-projects");
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const clip = makeClip(folder);
  const files = hostileProjects(folder, clip);
  const real = writeProject(folder, "real", 100, "baseline", clip);
  const app = await launchApp();
  const rows = [];
  try {
    for (const { name, file } of [...files, { name: "real project (baseline)", file: real }]) {
      await answerNextDialog(app, file);
      await fileMenu(app, "Load Project");
      const seen = await outcome(app, file);
      if (seen.refused || seen.notice) await click(app, "OK", { within: "//*[@role='dialog']" });
      const answer = await answerMs(app);
      const polluted = await app.run(
        "return ({}).polluted !== undefined || Object.prototype.hasOwnProperty('polluted');",
      );
      rows.push({ name, seen, answer, polluted, memory: appMemoryMiB().pss });
      if ((await app.driver.findElements(By.css("[role='dialog']"))).length) {
        await app.driver.actions().sendKeys("\uE00C").perform(); // Escape closes whatever box is left
      }
    }
    await invoke(app, "delete_autosave", {});
  } finally {
    await app.quit();
    rmSync(folder, { recursive: true, force: true });
  }
  const baseline = rows.pop();
  const width = Math.max(...rows.map((row) => row.name.length));
  for (const row of rows) {
    const what = row.seen.refused
      ? `refused: ${row.seen.refused.slice(0, 90)}`
      : row.seen.hung
        ? `nothing shown (title "${row.seen.last?.title}", box "${row.seen.last?.text}")`
        : `loaded${row.seen.notice ? `, noting: ${row.seen.notice}` : ""}`;
    console.log(
      `  ${row.name.padEnd(width)}  ${what}  (answered in ${row.answer.toFixed(0)} ms, ${row.memory.toFixed(0)} MiB)`,
    );
  }
  const refused = rows.filter((row) => row.seen.refused).length;
  const hung = rows.filter((row) => row.seen.hung || row.answer === Infinity).length;
  const polluted = rows.filter((row) => row.polluted).length;
  const worst = Math.max(...rows.map((row) => row.memory));
  console.log(
    `hostile project files tried: ${rows.length}; refused with a message ${refused}, loaded ${rows.length - refused - hung}, ` +
      `hung ${hung}, prototypes polluted ${polluted}; page answered after each within ` +
      `${Math.max(...rows.map((row) => row.answer)).toFixed(0)} ms; app memory worst ${worst.toFixed(0)} MiB ` +
      `(baseline, a real 100-word project: ${baseline.seen.loaded ? "loaded" : "NOT loaded"}, ${baseline.memory.toFixed(0)} MiB)`,
  );
  if (hung || polluted || !baseline.seen.loaded) process.exitCode = 1;
}

await main();

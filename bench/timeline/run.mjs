// The waveform timeline in the real window on a five-hour recording, timed with the page's
// own clock (WebKit rounds it to whole milliseconds, so redraw figures are means over many
// redraws, with their maximum):
//  - first waveform: from the press on "Load Project" to the painted frame of the first
//    drawn waveform, the service's rendering already cached; baseline: the service's own
//    answer to that load's waveform request, from the page's fetch to the whole body in
//    the page's hands (under the same load as the app's, which meanwhile also opens the
//    media), and for reference the same request made from an idle page;
//  - redraw of the waveform canvas at zoom 1 and at full zoom (100); baseline: clearing and
//    filling the same canvas once, what any redraw costs at least;
//  - frames while playing at full zoom with the view following the playhead: script time
//    of the animation-frame callbacks per frame, and the frame intervals.
// Goals: first waveform within 1.5x the service's answer; redraw under 4 ms at any zoom;
// no frame over 16 ms of script while playing.
// Run inside scripts/with-test-env: `node bench/timeline/run.mjs`.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { SERVICE_SECRET, invoke, launchApp, repoRoot } from "../../e2e/lib/app.mjs";
import { answerNextDialog, click, fileMenu } from "../../e2e/lib/editor.mjs";
import { startProcessingService } from "../../e2e/lib/processingService.mjs";
import { By, until } from "../../e2e/lib/webdriver.mjs";
import { size } from "../lib/smoke.mjs";

const HOURS = size(5, 0.05);
const CHUNK_SECONDS = 60;
const LOAD_ROUNDS = size(5, 1);
const REDRAWS = size(60, 5);
/** Redraws at each end before timing: the first ones also pay for compiling the drawing code. */
const WARM_UP_REDRAWS = size(40, 2);
const PLAY_MS = size(8000, 1000);
const TIMEOUT_MS = 300000;
const CANVAS = "canvas[aria-label='Waveform']";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const ms = (value) => `${value.toFixed(1)} ms`;

/** A tone under noise, one minute encoded and repeated without re-encoding to five hours. */
function makeRecording(folder) {
  const minute = path.join(folder, "minute.m4a");
  const sound =
    `sine=frequency=220:sample_rate=48000:duration=${CHUNK_SECONDS}[tone];` +
    `anoisesrc=color=pink:amplitude=0.2:sample_rate=48000:duration=${CHUNK_SECONDS}[noise];` +
    "[tone][noise]amix=inputs=2,volume='0.3+2*abs(sin(t/4))':eval=frame";
  // prettier-ignore
  execFileSync("ffmpeg", ["-nostdin", "-v", "error", "-filter_complex", sound, "-c:a", "aac", "-b:a", "64k", "-y", minute]);
  const recording = path.join(folder, "five hours.m4a");
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-stream_loop", String((HOURS * 3600) / CHUNK_SECONDS - 1),
    "-i", minute, "-c", "copy", "-y", recording,
  ]);
  return recording;
}

function writeProject(folder, media) {
  const file = path.join(folder, "five hours.qprj");
  const time = new Date().toISOString();
  writeFileSync(
    file,
    JSON.stringify({
      version: 1,
      videoPath: media,
      words: [],
      segments: [],
      createdAt: time,
      modifiedAt: time,
    }),
  );
  return file;
}

/** Renders the waveform into the cache the service reads (the same environment, so the same folder). */
function renderWaveform(recording) {
  // prettier-ignore
  execFileSync(path.join(repoRoot, ".venv", "bin", "python"), [
    "-c", "import sys; sys.path.insert(0, sys.argv[1]); from quillora_backend.waveform import waveform_file; waveform_file(sys.argv[2])",
    path.join(repoRoot, "backend"), recording,
  ]);
}

/** The service's answer as the page sees it: the waveform body fetched and read whole. */
function serviceAnswer(app, media) {
  return app.run(
    `const url = "http://127.0.0.1:8000/audio/waveform?path=" + encodeURIComponent(args[0]);
     const start = performance.now();
     const response = await fetch(url, { headers: { "X-Quillora-Secret": args[1] } });
     const bytes = await response.arrayBuffer();
     if (!response.ok) throw new Error("waveform request failed: " + response.status);
     return { ms: performance.now() - start, bytes: bytes.byteLength };`,
    media,
    SERVICE_SECRET,
  );
}

/**
 * Milliseconds from the press on "Load Project" to the painted frame of the first drawn
 * waveform (`shown`), and the service's answer to the load's waveform request (`answer`).
 */
async function timedFirstWaveform(app, project, fromStartScreen) {
  await app.run(`
    window.__benchWaveform = new Promise((resolve) => {
      let start = null;
      const onClick = (event) => {
        const pressed = event.target.closest?.("button, [role='menuitem']");
        if (pressed && pressed.textContent.trim() === "Load Project") start = performance.now();
      };
      document.addEventListener("click", onClick, true);
      // The page's own waveform request: from its fetch to its body in the page's hands.
      const request = {};
      if (!window.__benchFetch) {
        window.__benchFetch = window.fetch;
        window.fetch = async (input, init) => {
          const timing = String(input).includes("/audio/waveform") ? window.__benchRequest : null;
          if (timing) timing.start = performance.now();
          const response = await window.__benchFetch(input, init);
          if (!timing || !response.body) return response;
          // The same body through a pass-through stream that notes when its last byte is read.
          const { readable, writable } = new TransformStream({ flush: () => { timing.body = performance.now(); } });
          response.body.pipeTo(writable).catch(() => {});
          return new Response(readable, { status: response.status, statusText: response.statusText, headers: response.headers });
        };
      }
      window.__benchRequest = request;
      const observer = new MutationObserver(() => {
        if (start === null || !document.querySelector("${CANVAS}[data-redraws]")) return;
        observer.disconnect();
        document.removeEventListener("click", onClick, true);
        requestAnimationFrame(() => setTimeout(() => {
          resolve({ shown: performance.now() - start, answer: request.body - request.start });
        }, 0));
      });
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-redraws"] });
    });
  `);
  await answerNextDialog(app, project);
  if (fromStartScreen) await click(app, "Load Project");
  else await fileMenu(app, "Load Project");
  return app.run("return await window.__benchWaveform;");
}

/** Zooms fully in or out: 30 Ctrl+wheel notches of 1.25 pass 100. */
function zoomFully(app, zoomIn) {
  return app.run(
    `const canvas = document.querySelector("${CANVAS}");
     const rect = canvas.getBoundingClientRect();
     for (let i = 0; i < 30; i++) {
       canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: args[0] ? -100 : 100, ctrlKey: true, clientX: rect.left + rect.width / 2, clientY: rect.top + 50, bubbles: true, cancelable: true }));
     }
     await new Promise((resolve) => requestAnimationFrame(() => resolve()));
     return Number(canvas.dataset.zoom);`,
    zoomIn,
  );
}

/**
 * Redraw times (ms, whole-millisecond clock) of `count` redraws, each started by a wheel
 * scroll step (`scroll`: at full zoom the view moves and the columns are recomputed; at
 * zoom 1 it cannot move, so the redraw is what a zone edit costs, columns reused) or by
 * switching the adjusted view (`adjusted`: without cuts the picture stays, but the display
 * map is new and the columns are recomputed).
 */
function redrawTimes(app, count, trigger) {
  return app.run(
    `const [count, trigger] = args;
     const canvas = document.querySelector("${CANVAS}");
     const rect = canvas.getBoundingClientRect();
     const adjusted = document.querySelector(".timeline-header__adjusted input");
     const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
     const times = [];
     for (let i = 0; i < count; i++) {
       if (trigger === "adjusted") adjusted.click();
       else canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: i % 2 ? -40 : 40, clientX: rect.left + rect.width / 2, clientY: rect.top + 50, bubbles: true, cancelable: true }));
       await frame();
       await frame();
       times.push(Number(canvas.dataset.redrawMs));
     }
     if (trigger === "adjusted" && adjusted.checked) adjusted.click();
     return times;`,
    count,
    trigger,
  );
}

/** Redraws at zoom 1 and at full zoom, after redraws at both that let the drawing code be compiled. */
async function redrawsAtBothEnds(app) {
  for (const zoomIn of [true, false]) {
    await zoomFully(app, zoomIn);
    await redrawTimes(app, WARM_UP_REDRAWS, zoomIn ? "scroll" : "adjusted");
  }
  const oneZoom = await zoomFully(app, false);
  const recomputed = await redrawTimes(app, REDRAWS, "adjusted");
  const reused = await redrawTimes(app, REDRAWS, "scroll");
  const fullZoom = await zoomFully(app, true);
  const full = await redrawTimes(app, REDRAWS, "scroll");
  const width = await app.run(`return document.querySelector("${CANVAS}").clientWidth;`);
  return { oneZoom, recomputed, reused, fullZoom, full, width };
}

/** Clearing and filling a canvas of the waveform canvas's size: the least any redraw costs. */
function emptyRedrawTimes(app, count) {
  return app.run(
    `const source = document.querySelector(".timeline-canvases__waveform");
     const canvas = document.createElement("canvas");
     canvas.width = source.width;
     canvas.height = source.height;
     const ctx = canvas.getContext("2d");
     const times = [];
     for (let i = 0; i < args[0]; i++) {
       const start = performance.now();
       ctx.clearRect(0, 0, canvas.width, canvas.height);
       ctx.fillStyle = i % 2 ? "#13141f" : "#14151f";
       ctx.fillRect(0, 0, canvas.width, canvas.height);
       ctx.getImageData(0, 0, 1, 1);
       times.push(performance.now() - start);
     }
     return times;`,
    count,
  );
}

/**
 * Plays at full zoom from just inside the view's right edge, so the view re-centres, and
 * records per displayed frame the script time of all animation-frame callbacks and the
 * interval since the previous frame.
 */
function playingFrames(app, playMs) {
  return app.run(
    `const playMs = args[0];
     const canvas = document.querySelector("${CANVAS}");
     const video = document.querySelector(".player video");
     const span = Number(canvas.dataset.displayTotal) / Number(canvas.dataset.zoom);
     const redrawsBefore = Number(canvas.dataset.redraws);
     video.currentTime = Number(canvas.dataset.viewStart) + span * 0.97;
     await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
     const original = window.requestAnimationFrame;
     const scriptByFrame = new Map();
     window.requestAnimationFrame = (callback) =>
       original.call(window, (stamp) => {
         const start = performance.now();
         try { callback(stamp); } finally {
           scriptByFrame.set(stamp, (scriptByFrame.get(stamp) ?? 0) + performance.now() - start);
         }
       });
     const intervals = [];
     let last = null;
     let running = true;
     const watch = (stamp) => {
       if (last !== null) intervals.push(stamp - last);
       last = stamp;
       if (running) original.call(window, watch);
     };
     original.call(window, watch);
     await video.play();
     await new Promise((resolve) => setTimeout(resolve, playMs));
     video.pause();
     running = false;
     window.requestAnimationFrame = original;
     return { script: [...scriptByFrame.values()], intervals,
              redraws: Number(canvas.dataset.redraws) - redrawsBefore, played: video.currentTime };`,
    playMs,
  );
}

async function main() {
  const folder = path.join(os.homedir(), "bench-timeline");
  mkdirSync(folder, { recursive: true });
  let began = performance.now();
  const recording = makeRecording(folder);
  const project = writeProject(folder, recording);
  console.log(
    `timeline benchmark: ${HOURS} h recording generated in ${((performance.now() - began) / 1000).toFixed(1)} s`,
  );

  const service = await startProcessingService();
  let app;
  try {
    began = performance.now();
    renderWaveform(recording);
    const renderSeconds = (performance.now() - began) / 1000;
    app = await launchApp();
    const first = await serviceAnswer(app, recording);
    console.log(
      `  waveform rendered into the service's cache in ${renderSeconds.toFixed(1)} s (${(first.bytes / 2 ** 20).toFixed(1)} MiB WAV)`,
    );

    const idleAnswers = [];
    const loads = [];
    for (let round = 0; round < LOAD_ROUNDS; round++) {
      idleAnswers.push((await serviceAnswer(app, recording)).ms);
      if (round > 0) await fileMenu(app, "New Project");
      loads.push(await timedFirstWaveform(app, project, round === 0));
    }
    await app.driver.wait(until.elementLocated(By.css(CANVAS)), TIMEOUT_MS);
    // The media element reads the file's duration meanwhile; redraws then use it.
    await app.driver.wait(
      () => app.run("return document.querySelector('.player video')?.readyState >= 1;"),
      TIMEOUT_MS,
      "the recording never loaded in the player",
    );
    // Let the media finish opening before the redraws are timed.
    await new Promise((resolve) => setTimeout(resolve, 2000));

    const redraws = await redrawsAtBothEnds(app);
    const empty = await emptyRedrawTimes(app, REDRAWS);
    const playing = await playingFrames(app, PLAY_MS);

    const answer = median(loads.map((times) => times.answer));
    const load = median(loads.map((times) => times.shown));
    // Each load against its own request's answer: both met the same machine load.
    const ratio = median(loads.map((times) => times.shown / times.answer));
    const emptyMean = mean(empty);
    console.log(
      `  (medians of ${LOAD_ROUNDS}; redraws: mean and max of ${REDRAWS}; canvas ${redraws.width} px wide)`,
    );
    console.log(`  rounds: ${loads.map((times) => `${ms(times.shown)} / ${ms(times.answer)}`).join(", ")}`);
    console.log(
      `  first waveform: ${ms(load)}   service answer to that request (baseline): ${ms(answer)}   ratio ` +
        `${ratio.toFixed(2)} (median of the loads' own ratios; goal <= 1.5)   [same request from an idle page: ${ms(median(idleAnswers))}]`,
    );
    for (const [label, times] of [
      [`zoom ${redraws.oneZoom}, columns recomputed`, redraws.recomputed],
      [`zoom ${redraws.oneZoom}, columns reused (a zone edit)`, redraws.reused],
      [`zoom ${Math.round(redraws.fullZoom)}, columns recomputed`, redraws.full],
    ]) {
      const average = mean(times);
      console.log(
        `  redraw at ${label}: mean ${ms(average)}, median ${ms(median(times))}, max ${ms(Math.max(...times))}   empty canvas (baseline): ` +
          `${emptyMean.toFixed(2)} ms   ratio ${(average / Math.max(emptyMean, 0.01)).toFixed(1)} (goal < 4 ms)`,
      );
    }
    const sortedScript = [...playing.script].sort((a, b) => a - b);
    const p95 = sortedScript[Math.floor(sortedScript.length * 0.95)] ?? 0;
    const over = playing.script.filter((value) => value > 16).length;
    console.log(
      `  playing at full zoom, ${playing.script.length} frames, ${playing.redraws} follow redraws: frame script ` +
        `mean ${ms(mean(playing.script))}, p95 ${ms(p95)}, max ${ms(sortedScript.at(-1) ?? 0)}, over 16 ms: ${over} (goal 0)`,
    );
    console.log(
      `    frame intervals: median ${ms(median(playing.intervals))}, max ${ms(Math.max(...playing.intervals))}`,
    );
    await invoke(app, "delete_autosave", {});
  } finally {
    await app?.quit();
    await service.stop();
  }
}

await main();

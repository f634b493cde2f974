// The waveform timeline in the real window with the real processing service: the waveform
// of a generated recording is drawn, a drag in cut mode makes a cut, dragging its edge
// resizes it and one Ctrl+Z takes back the whole drag, Delete asks and removes, the
// adjusted view shrinks the timeline, and the view follows the playhead while playing.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { answerNextDialog, click, dialog, noDialog, transcriptHeader } from "../lib/editor.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const SECONDS = 20;
const TIMEOUT_MS = 20000;
/** The zone band starts 21 px below the canvas's top; its top rows hold overlays but no waveform. */
const BAND_TOP = 21;

/** 20 s of picture and a 220 Hz tone (ffmpeg's at 1/8 of full scale), loud except from 5 s to 10 s. */
function makeRecording(folder) {
  const file = path.join(folder, "timeline clip.mp4");
  // prettier-ignore
  execFileSync("ffmpeg", [
    "-nostdin", "-v", "error", "-y",
    "-f", "lavfi", "-i", `testsrc=size=160x120:rate=10:duration=${SECONDS}`,
    "-f", "lavfi", "-i", `sine=frequency=220:sample_rate=16000:duration=${SECONDS}`,
    "-af", "volume='if(between(t,5,10),0.2,7)':eval=frame",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac", "-shortest",
    "-movflags", "+faststart", file,
  ]);
  return file;
}

function writeProject(folder, media) {
  const file = path.join(folder, "timeline.qprj");
  const time = new Date().toISOString();
  const project = {
    version: 1,
    videoPath: media,
    words: [],
    segments: [],
    cutRanges: [],
    muteRanges: [{ id: "mute_1", start: 15, end: 17 }],
    gainRanges: [],
    speedRanges: [],
    timelineMarkers: [{ id: "marker_2", time: 3, label: "Intro", color: "#6366f1" }],
    createdAt: time,
    modifiedAt: time,
  };
  writeFileSync(file, JSON.stringify(project, null, 2));
  return file;
}

/** The input canvas's size, view and the recorded redraws. */
function timeline(app) {
  return app.run(`
    const canvas = document.querySelector("canvas[aria-label='Waveform']");
    if (!canvas) return null;
    const data = canvas.dataset;
    return { width: canvas.clientWidth, height: canvas.clientHeight, zoom: Number(data.zoom),
             viewStart: Number(data.viewStart), displayTotal: Number(data.displayTotal),
             redraws: Number(data.redraws ?? 0) };
  `);
}

/** RGBA of the waveform canvas at logical (x, y). */
function pixel(app, x, y) {
  return app.run(
    `const canvas = document.querySelector(".timeline-canvases__waveform");
     const ratio = canvas.width / canvas.clientWidth;
     return Array.from(canvas.getContext("2d").getImageData(Math.round(args[0] * ratio), Math.round(args[1] * ratio), 1, 1).data);`,
    x,
    y,
  );
}

/** How many rows of the band hold waveform pixels in the column at x. */
function waveformRows(app, x) {
  return app.run(
    `const canvas = document.querySelector(".timeline-canvases__waveform");
     const ratio = canvas.width / canvas.clientWidth;
     const column = Math.round(args[0] * ratio) + Math.round(ratio / 2);
     const top = Math.round(${BAND_TOP} * ratio);
     const data = canvas.getContext("2d").getImageData(column, top, 1, canvas.height - top).data;
     let rows = 0;
     for (let i = 0; i < data.length; i += 4) if (data[i] === 74 && data[i + 1] === 77 && data[i + 2] === 94) rows++;
     return rows;`,
    x,
  );
}

const isRed = ([r, g, b, a]) => a > 0 && r > 180 && g < 120 && b < 120;

describe("the waveform timeline with the processing service", () => {
  let service;
  let app;
  let canvas;
  let view;

  /** x of a source time at zoom 1 with the plain (not adjusted) view. */
  const xAt = (seconds) => (seconds / view.displayTotal) * view.width;

  /** Presses at `from` seconds, moves through the others and releases, all on the band's centre line. */
  async function drag(from, ...through) {
    // Offsets count from the canvas's middle; the band's centre line lies BAND_TOP / 2 below it.
    const centre = BAND_TOP / 2;
    const offset = (seconds) => Math.round(xAt(seconds) - view.width / 2);
    let actions = app.driver
      .actions()
      .move({ origin: canvas, x: offset(from), y: Math.round(centre) })
      .press();
    for (const seconds of through) {
      actions = actions.move({
        origin: canvas,
        x: offset(seconds),
        y: Math.round(centre),
        duration: 50,
      });
    }
    await actions.release().perform();
  }

  const counts = async () => {
    const header = await transcriptHeader(app);
    return Number(/(\d+) cuts/.exec(header)?.[1]);
  };

  /** Turns cut mode on, drags a cut and waits for it; cut mode stays on. */
  async function dragCut(...seconds) {
    await click(app, "Cut", { within: "//*[@role='toolbar']" });
    await drag(...seconds);
    await app.driver.wait(async () => (await counts()) === 1, TIMEOUT_MS, "the drag made no cut");
  }

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-timeline");
    mkdirSync(folder, { recursive: true });
    const project = writeProject(folder, makeRecording(folder));
    service = await startProcessingService();
    app = await launchApp();
    await answerNextDialog(app, project);
    await click(app, "Load Project");
    canvas = await app.driver.wait(until.elementLocated(By.css("canvas[aria-label='Waveform']")), TIMEOUT_MS);
    // The first drawing, and the media's duration known (zones are refused before it is).
    await app.driver.wait(
      async () =>
        (await timeline(app))?.redraws > 0 && Math.abs((await timeline(app)).displayTotal - SECONDS) < 0.2,
      TIMEOUT_MS,
      "the waveform was never drawn for the whole recording",
    );
    view = await timeline(app);
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("draws the recording's waveform, loud where the sound is loud", async () => {
    const loud = await waveformRows(app, xAt(2.5));
    const quiet = await waveformRows(app, xAt(7.5));
    assert.ok(loud > 3 * quiet && loud > 20, `loud column ${loud} rows, quiet column ${quiet} rows`);
  });

  it("makes a cut by a drag in cut mode, resizes it by its edge, and one Ctrl+Z undoes the whole resize", async () => {
    await dragCut(4, 6, 8);
    assert.ok(isRed(await pixel(app, xAt(6), BAND_TOP + 2)));
    // Escape turns cut mode off; a press on the cut's body then selects it.
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await drag(6);
    await drag(8, 9, 10, 11);
    await app.driver.wait(
      async () => isRed(await pixel(app, xAt(10.5), BAND_TOP + 2)),
      TIMEOUT_MS,
      "the end edge did not follow the drag",
    );

    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await app.driver.wait(
      async () => !isRed(await pixel(app, xAt(9), BAND_TOP + 2)),
      TIMEOUT_MS,
      "one undo did not take back the whole resize",
    );
    assert.ok(isRed(await pixel(app, xAt(7.5), BAND_TOP + 2)), "the undo took back the cut itself");
    assert.equal(await counts(), 1);
  });

  it("asks before deleting the selected zone on Delete and removes it on yes", async () => {
    await drag(6);
    await app.driver.actions().sendKeys(Key.DELETE).perform();
    const box = await dialog(app, "Delete this zone?");
    assert.match(await box.getText(), /Cut zone 4\.\d+s - 8\.\d+s/);
    await click(app, "Yes", { within: "//*[@role='dialog']" });
    await noDialog(app);
    await app.driver.wait(async () => (await counts()) === 0, TIMEOUT_MS, "the zone stayed");
  });

  it("shrinks the display total in the adjusted view", async () => {
    await dragCut(4, 8, 12);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await (await app.driver.findElement(By.xpath("//label[contains(., 'Show adjusted timeline')]"))).click();
    await app.driver.wait(
      async () => Math.abs((await timeline(app)).displayTotal - (view.displayTotal - 8 + 0.08)) < 0.05,
      TIMEOUT_MS,
      "the adjusted view kept the cut's length",
    );
    await (await app.driver.findElement(By.xpath("//label[contains(., 'Show adjusted timeline')]"))).click();
  });

  it("scrubs on a press and follows the playhead while playing, zoomed in", async () => {
    await drag(1);
    await app.driver.wait(
      () => app.run("return Math.abs(document.querySelector('.player video').currentTime - 1) < 0.1;"),
      TIMEOUT_MS,
      "the press did not seek",
    );
    // Ctrl+wheel towards the start: 10 notches make 9.3 times the zoom.
    await app.run(`
      const canvas = document.querySelector("canvas[aria-label='Waveform']");
      const rect = canvas.getBoundingClientRect();
      for (let i = 0; i < 10; i++) {
        canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: -100, ctrlKey: true, clientX: rect.left + 2, clientY: rect.top + 60, bubbles: true, cancelable: true }));
      }
    `);
    await app.driver.wait(async () => (await timeline(app)).zoom > 9, TIMEOUT_MS, "Ctrl+wheel did not zoom");
    const zoomed = await timeline(app);
    assert.ok(zoomed.viewStart < 1, `the zoomed view starts at ${zoomed.viewStart} s`);

    await (await app.driver.findElement(By.css("button[aria-label='Play']"))).click();
    await app.driver.wait(
      async () => (await timeline(app)).viewStart > 1,
      TIMEOUT_MS,
      "the view never followed",
    );
    const state = await app.run(`
      const video = document.querySelector(".player video");
      video.pause();
      const canvas = document.querySelector("canvas[aria-label='Waveform']");
      return { time: video.currentTime, viewStart: Number(canvas.dataset.viewStart),
               span: Number(canvas.dataset.displayTotal) / Number(canvas.dataset.zoom) };
    `);
    assert.ok(
      state.time >= state.viewStart - 0.2 && state.time <= state.viewStart + state.span + 0.2,
      `playhead ${state.time} outside ${state.viewStart} … ${state.viewStart + state.span}`,
    );
  });
});

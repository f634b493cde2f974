// The player in the real window, playing from the real processing service: the media's
// duration reaches the time text, and a seek into a cut zone lands at the cut's end.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By } from "selenium-webdriver";
import { invoke, launchApp } from "../lib/app.mjs";
import { click, dialog, noDialog } from "../lib/editor.mjs";
import { makeToneClip } from "../lib/media.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const CLIP_SECONDS = 4;

function makeClip(folder) {
  return makeToneClip(path.join(folder, "player clip.mp4"), CLIP_SECONDS);
}

/** Reads the player's state from the page. */
function playerState(app) {
  return app.run(`
    const video = document.querySelector(".player video");
    return { time: document.querySelector(".player__time")?.textContent ?? "",
             position: video?.currentTime ?? null, readyState: video?.readyState ?? 0,
             disconnected: !!document.querySelector(".disconnected-bar") };
  `);
}

describe("the player with the processing service", () => {
  let service;
  let app;
  let clip;

  before(async () => {
    const folder = path.join(os.homedir(), "e2e-player");
    mkdirSync(folder, { recursive: true });
    clip = makeClip(folder);
    service = await startProcessingService();
    app = await launchApp();
  });

  after(async () => {
    if (app) await invoke(app, "delete_autosave", {});
    await app?.quit();
    await service?.stop();
  });

  it("shows the duration and lands a seek into a cut at the cut's end", async () => {
    // A recovered document brings the cut along: zones cannot be drawn without the timeline yet.
    const snapshot = {
      savedAt: Date.now(),
      videoPath: clip,
      words: [],
      segments: [],
      cutRanges: [{ id: "cut_1", start: 1, end: 2.5 }],
      muteRanges: [],
      gainRanges: [],
      speedRanges: [],
      globalGainDb: 0,
      silenceTrimGroups: [],
      transcriptionModel: null,
      language: "",
      markInTime: null,
      markOutTime: null,
      timelineMarkers: [],
    };
    assert.equal((await invoke(app, "write_autosave", { data: JSON.stringify(snapshot) })).ok, true);
    await app.quit();
    app = await launchApp();
    await dialog(app, "Recover unsaved work?");
    await click(app, "Recover", { within: "//*[@role='dialog']" });
    await noDialog(app);

    await app.driver.wait(
      async () => (await playerState(app)).time === `0:00 / 0:0${CLIP_SECONDS}`,
      20000,
      "the media's duration never reached the player",
    );
    assert.equal((await playerState(app)).disconnected, false);

    const bar = await app.driver.findElement(By.css("[role='progressbar'][aria-label='Playback position']"));
    const { width } = await bar.getRect();
    // 30 % of 4 s is 1.2 s, inside the cut from 1 s to 2.5 s.
    await app.driver
      .actions()
      .move({ origin: bar, x: Math.round(width * 0.3 - width / 2), y: 0 })
      .click()
      .perform();
    await app.driver.wait(
      async () => (await playerState(app)).time.startsWith("0:02"),
      10000,
      "the seek did not land after the cut",
    );
    const state = await playerState(app);
    assert.ok(Math.abs(state.position - 2.5) < 0.05, `landed at ${state.position}`);
  });

  it("jumps over the cut while playing", async () => {
    const samples = await app.run(`
      const video = document.querySelector(".player video");
      video.currentTime = 0.5;
      await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
      const seen = [];
      const sample = () => seen.push(video.currentTime);
      video.addEventListener("timeupdate", sample);
      document.querySelector("button[aria-label='Play']").click();
      const deadline = performance.now() + 10000;
      while (video.currentTime < 3 && performance.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      video.pause();
      video.removeEventListener("timeupdate", sample);
      return { seen, end: video.currentTime };
    `);
    assert.ok(samples.end >= 3, `playback stopped at ${samples.end}`);
    // The first frame at or after 1 s moves on to 2.5 s. A position update can still report a
    // moment past 1 s before that frame, so only the cut's middle must never be played.
    const inside = samples.seen.filter((time) => time > 1.5 && time < 2.4);
    assert.deepEqual(inside, [], `positions inside the cut: ${samples.seen.join(", ")}`);
  });
});

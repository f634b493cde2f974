// The real page talking to the real processing service: health, media playback from /file and
// the waveform rendering, all across the origin boundary between quillora://app and the service,
// with the launch's secret that the page gets from the host (and refused without it).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchApp } from "../lib/app.mjs";
import { makeToneClip } from "../lib/media.mjs";
import { startProcessingService } from "../lib/processingService.mjs";

const CLIP_SECONDS = 4;
const TONE_SECONDS = 2;

/** A 4 s H.264/AAC clip whose sound is a tone for the first 2 s and silence after. */
function makeClip(folder) {
  const tone = `aevalsrc='if(lt(t,${TONE_SECONDS}),0.5*sin(2*PI*440*t),0)':s=48000:d=${CLIP_SECONDS}`;
  return makeToneClip(path.join(folder, "talk clip.mp4"), CLIP_SECONDS, tone);
}

/** The chunks of a RIFF/WAVE file: format fields and the PCM samples of the first channel. */
function readWav(bytes) {
  assert.equal(bytes.toString("ascii", 0, 4), "RIFF");
  assert.equal(bytes.toString("ascii", 8, 12), "WAVE");
  let format = null;
  let data = null;
  for (let offset = 12; offset + 8 <= bytes.length;) {
    const id = bytes.toString("ascii", offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    const body = bytes.subarray(offset + 8, offset + 8 + size);
    if (id === "fmt ") {
      format = {
        code: body.readUInt16LE(0),
        channels: body.readUInt16LE(2),
        rate: body.readUInt32LE(4),
        bits: body.readUInt16LE(14),
      };
    } else if (id === "data") {
      data = body;
    }
    offset += 8 + size + (size % 2);
  }
  assert.ok(format && data, "the WAV has no fmt or data chunk");
  const frames = Math.floor(data.length / (2 * format.channels));
  const first = Array.from({ length: frames }, (_, i) => data.readInt16LE(i * 2 * format.channels));
  return { ...format, first };
}

const peak = (samples) => samples.reduce((max, s) => Math.max(max, Math.abs(s)), 0);

describe("the processing service seen from the page", () => {
  let service;
  let app;
  let clip;
  let secret;
  before(async () => {
    const folder = path.join(os.homedir(), "e2e-media");
    mkdirSync(folder, { recursive: true });
    clip = makeClip(folder);
    service = await startProcessingService();
    app = await launchApp();
    secret = await app.run('return await window.quillora.invoke("get_service_secret", {});');
  });
  after(async () => {
    await app?.quit();
    await service?.stop();
  });

  it("answers /health and readable errors to the app's origin, and serves only files the user chose", async () => {
    const result = await app.run(
      `
      const headers = { "X-Quillora-Secret": args[1] };
      const health = await fetch(args[0] + "/health");
      const passwd = await fetch(args[0] + "/file?path=" + encodeURIComponent("/etc/passwd"), { headers });
      await fetch(args[0] + "/paths/grant", { method: "POST", headers: { ...headers, "Content-Type": "application/json" },
                                              body: JSON.stringify({ path: "/nowhere/gone.mp4", use: "open" }) });
      const missing = await fetch(args[0] + "/file?path=" + encodeURIComponent("/nowhere/gone.mp4"), { headers });
      return { origin: location.origin, health: [health.status, await health.json()],
               passwd: [passwd.status, await passwd.json()], missing: [missing.status, await missing.json()] };
    `,
      service.url,
      secret,
    );
    assert.equal(result.origin, "quillora://app");
    assert.deepEqual(result.health, [200, { status: "ok" }]);
    assert.deepEqual(result.passwd, [
      403,
      {
        detail: "path: /etc/passwd was not opened in Quillora; the service serves only files the user chose",
      },
    ]);
    assert.equal(result.missing[0], 404);
    assert.match(result.missing[1].detail, /not found/i);
  });

  it("refuses the page's fetches and media elements that do not carry the secret", async () => {
    const result = await app.run(
      `
      const url = args[0] + "/file?path=" + encodeURIComponent(args[1]);
      const bare = await fetch(url);
      const wrong = await fetch(url, { headers: { "X-Quillora-Secret": "0".repeat(64) } });
      const video = document.createElement("video");
      const failed = new Promise((resolve) => {
        video.addEventListener("error", () => resolve("error"), { once: true });
        video.addEventListener("loadedmetadata", () => resolve("loaded"), { once: true });
      });
      video.src = url;
      const element = await failed;
      video.remove();
      return { bare: [bare.status, (await bare.json()).detail], wrong: wrong.status, element };
    `,
      service.url,
      clip,
    );
    assert.equal(result.bare[0], 401);
    assert.match(result.bare[1], /service secret/);
    assert.equal(result.wrong, 401);
    assert.equal(result.element, "error");
  });

  it("plays a file from /file in a cross-origin video and seeks near its end", async () => {
    const result = await app.run(
      `
      const video = document.createElement("video");
      video.crossOrigin = "anonymous";
      video.muted = true;
      video.preload = "auto";
      document.body.appendChild(video);
      const once = (name) => new Promise((resolve, reject) => {
        video.addEventListener(name, resolve, { once: true });
        video.addEventListener("error", () => reject(new Error("media error " + video.error?.code + ": " + video.error?.message)), { once: true });
      });
      try {
        await fetch(args[0] + "/paths/grant", { method: "POST",
          headers: { "X-Quillora-Secret": args[3], "Content-Type": "application/json" },
          body: JSON.stringify({ path: args[1], use: "open" }) });
        const loaded = once("loadedmetadata");
        video.src = args[0] + "/file?path=" + encodeURIComponent(args[1]) + "&secret=" + args[3];
        await loaded;
        const metadata = { readyState: video.readyState, duration: video.duration,
                           width: video.videoWidth, height: video.videoHeight };
        const seeked = once("seeked");
        video.currentTime = args[2];
        await seeked;
        return { metadata, afterSeek: video.currentTime };
      } catch (error) {
        return { error: error.message };
      } finally {
        video.remove();
      }
    `,
      service.url,
      clip,
      CLIP_SECONDS - 0.3,
      secret,
    );
    assert.equal(result.error, undefined, result.error);
    assert.ok(result.metadata.readyState >= 1, `readyState ${result.metadata.readyState}`);
    assert.ok(
      Math.abs(result.metadata.duration - CLIP_SECONDS) < 0.1,
      `duration ${result.metadata.duration}`,
    );
    assert.deepEqual([result.metadata.width, result.metadata.height], [320, 240]);
    assert.ok(Math.abs(result.afterSeek - (CLIP_SECONDS - 0.3)) < 0.05, `seeked to ${result.afterSeek}`);
  });

  it("renders /audio/waveform as 16-bit PCM WAV that follows the sound", async () => {
    const result = await app.run(
      `
      const response = await fetch(args[0] + "/audio/waveform?path=" + encodeURIComponent(args[1]),
                                   { headers: { "X-Quillora-Secret": args[2] } });
      const bytes = new Uint8Array(await response.arrayBuffer());
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return { status: response.status, type: response.headers.get("Content-Type"), body: btoa(binary) };
    `,
      service.url,
      clip,
      secret,
    );
    assert.equal(result.status, 200);
    assert.equal(result.type, "audio/wav");
    const wav = readWav(Buffer.from(result.body, "base64"));
    assert.deepEqual([wav.code, wav.bits], [1, 16]);
    assert.ok(wav.channels >= 1);
    const seconds = wav.first.length / wav.rate;
    assert.ok(Math.abs(seconds - CLIP_SECONDS) < 0.1, `waveform lasts ${seconds} s`);
    // The tone fills the first half and silence the second, so the envelope must show both.
    const tone = wav.first.slice(Math.round(0.2 * wav.rate), Math.round((TONE_SECONDS - 0.2) * wav.rate));
    const quiet = wav.first.slice(
      Math.round((TONE_SECONDS + 0.3) * wav.rate),
      Math.round((CLIP_SECONDS - 0.2) * wav.rate),
    );
    assert.ok(peak(tone) > 8000, `tone peak ${peak(tone)}`);
    assert.ok(peak(quiet) < 300, `silence peak ${peak(quiet)}`);
  });
});

// The host's processing commands through the real window, with the real scripts in backend/.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import os from "node:os";
import path from "node:path";
import { invoke, launchApp } from "../lib/app.mjs";

const WORDS = [
  { word: "Hello", start: 0.0, end: 0.4, confidence: 0.9 },
  { word: "um", start: 0.5, end: 0.7, confidence: 0.8 },
  { word: "world", start: 0.8, end: 1.2, confidence: 0.95 },
];

describe("processing commands through the window", () => {
  let app;
  let folder;
  let video;
  before(async () => {
    folder = path.join(os.homedir(), "processing-e2e");
    mkdirSync(folder, { recursive: true });
    video = path.join(folder, "pattern.mp4");
    execFileSync("ffmpeg", [
      "-nostdin",
      "-y",
      "-loglevel",
      "error",
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=320x240:rate=25:duration=2",
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=440:duration=2",
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "-c:a",
      "aac",
      "-shortest",
      video,
    ]);
    app = await launchApp();
  });
  after(async () => {
    await app?.quit();
  });

  it("reads media facts and cuts with the real video script", async () => {
    const info = await invoke(app, "get_video_info", { inputPath: video });
    assert.equal(info.ok, true, info.error);
    assert.equal(info.value.width, 320);
    assert.equal(info.value.height, 240);
    assert.ok(Math.abs(info.value.fps - 25) < 0.01);
    assert.ok(Math.abs(info.value.duration - 2) < 0.1, `duration ${info.value.duration}`);
    const output = path.join(folder, "cut.mp4");
    const exported = await invoke(app, "export_reencode", {
      inputPath: video,
      outputPath: output,
      keepSegments: [
        { start: 0, end: 0.6 },
        { start: 1.2, end: 2 },
      ],
      resolution: "original",
      formatHint: "mp4",
    });
    assert.equal(exported.ok, true, exported.error);
    const cut = await invoke(app, "get_video_info", { inputPath: output });
    assert.ok(Math.abs(cut.value.duration - 1.4) < 0.1, `cut duration ${cut.value.duration}`);
  });

  it("writes captions without the deleted words", async () => {
    const srt = await invoke(app, "generate_srt", { words: WORDS, deletedIndices: [1] });
    assert.equal(srt.ok, true, srt.error);
    assert.match(srt.value, /Hello world/);
    assert.doesNotMatch(srt.value, /\bum\b/);
    const target = path.join(folder, "talk.srt");
    const saved = await invoke(app, "save_captions", { content: srt.value, outputPath: target });
    assert.equal(saved.ok, true, saved.error);
    assert.equal(readFileSync(saved.value, "utf8"), srt.value);
  });

  it("tells the truth about optional tools and unreachable providers", async () => {
    assert.deepEqual(await invoke(app, "is_deepfilter_available", {}), { ok: true, value: false });
    assert.deepEqual(await invoke(app, "is_background_removal_available", {}), { ok: true, value: false });
    const models = await invoke(app, "list_ollama_models", { baseUrl: "http://127.0.0.1:9" });
    assert.equal(models.ok, false);
    assert.match(models.error, /^Python script failed: /);
  });

  it("hands the API key to the real script, which sends it to the provider", async () => {
    const key = "sk-e2e-0123456789abcdef";
    const seen = [];
    const provider = createServer((request, response) => {
      seen.push(request.headers.authorization);
      request.resume();
      response.setHeader("Content-Type", "application/json");
      response.end(JSON.stringify({ choices: [{ message: { role: "assistant", content: "um, uh" } }] }));
    });
    await new Promise((resolve) => provider.listen(0, "127.0.0.1", resolve));
    try {
      const baseUrl = `http://127.0.0.1:${provider.address().port}/v1`;
      const answer = await invoke(app, "ai_complete", {
        prompt: "Find fillers",
        provider: "openai",
        apiKey: key,
        baseUrl,
      });
      assert.deepEqual(answer, { ok: true, value: "um, uh" });
      assert.deepEqual(seen, [`Bearer ${key}`]);
    } finally {
      provider.close();
    }
  });
});

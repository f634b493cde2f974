import { describe, expect, it } from "vitest";
import { fetchSpeechEngine, speechEngineLine } from "./speechEngine";

const answer =
  (body: unknown, status = 200) =>
  async () =>
    new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

describe("speech engine", () => {
  it.each([
    [
      { engine: "pocketsphinx", languages: ["en"], uses_model_names: false, enable_hint: "pip install" },
      "Speech engine: pocketsphinx, the built-in recogniser (English only), in use because faster-whisper is not available here; the chosen model is not used",
    ],
    [
      { engine: "faster-whisper", languages: null, uses_model_names: true, enable_hint: "" },
      "Speech engine: faster-whisper (Whisper models, any language)",
    ],
  ])("names what the service reports: %j", async (body, line) => {
    const info = await fetchSpeechEngine("http://127.0.0.1:8000", answer(body));
    expect(speechEngineLine(info)).toBe(line);
    expect(info.enableHint).toBe(body.enable_hint);
  });

  it.each([
    [answer({ detail: "nope" }, 404), "the processing service answered 404"],
    [answer({ engine: 3 }), "names no speech engine"],
    [answer({ engine: "x", languages: "en", uses_model_names: true }), "names no speech engine"],
  ])("rejects an answer it cannot use", async (fetchImpl, message) => {
    await expect(fetchSpeechEngine("http://127.0.0.1:8000", fetchImpl)).rejects.toThrow(message);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemorySettings } from "../core/store/settingsStore";
import { storeWithMedia } from "../test/editorFixture";
import { makeWords } from "../test/words";
import {
  applyAllFillerWords,
  applyFillerWord,
  CLIP_EXPORT_FAILED,
  dismissFillerWord,
  exportSuggestedClip,
  runClipSearch,
  runFillerDetection,
} from "./aiFlows";
import { createAiSettingsStore } from "./aiSettingsStore";
import { createFakeKeyBridge } from "./testing/fakeKeyBridge";
import { createFakeService, json, type FakeService } from "../shell/testing/fakeProcessingService";

const KEY = "sk-live-8d1e44aa";
// "So um I think uh we like should go": fillers at 1, 4 and 6.
const WORDS = makeWords(
  ["So", 0.0, 0.3],
  ["um", 0.4, 0.7],
  ["I", 0.8, 0.9],
  ["think", 1.0, 1.3],
  ["uh", 1.4, 1.6],
  ["we", 1.7, 1.9],
  ["like", 2.0, 2.3],
  ["should", 2.4, 2.7],
  ["go", 2.8, 3.0],
);
const FILLERS = [
  { index: 1, word: "um", reason: "Filler sound" },
  { index: 4, word: "uh", reason: "Filler sound" },
  { index: 6, word: "like", reason: "Verbal padding" },
];

function setup(service: FakeService = createFakeService()) {
  const editor = storeWithMedia({ words: WORDS });
  const ai = createAiSettingsStore({ settings: createMemorySettings(), bridge: createFakeKeyBridge() });
  const showMessage = vi.fn();
  return { editor, ai, service, showMessage, deps: { editor, ai, fetch: service.fetch, showMessage } };
}

const cutSpans = (editor: ReturnType<typeof storeWithMedia>) =>
  editor.getState().cutRanges.map(({ start, end }) => [start, end]);

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("filler-word detection", () => {
  it("sends every word with its index and the provider's fields, and keeps the answer", async () => {
    const service = createFakeService({ "POST /ai/filler-removal": () => json({ fillerWords: FILLERS }) });
    const { ai, deps } = setup(service);
    ai.getState().setDefaultProvider("ollama");
    let processingSeen = "";
    service.routes.set("POST /ai/filler-removal", () => {
      processingSeen = ai.getState().processingMessage;
      return json({ fillerWords: FILLERS });
    });

    await runFillerDetection(deps);
    expect(ai.getState().requestError).toBeNull();
    expect(service.requests[0].body).toEqual({
      transcript: "So um I think uh we like should go",
      words: WORDS.map((word, index) => ({ index, word: word.word })),
      provider: "ollama",
      model: "llama3",
      base_url: "http://localhost:11434",
    });
    expect(processingSeen).toBe("Detecting filler words...");
    expect(ai.getState().fillerResult).toEqual({ fillerWords: FILLERS });
    expect(ai.getState().isProcessing).toBe(false);
  });

  it("sends the custom words and the key of a keyed provider only when they are set", async () => {
    const service = createFakeService({ "POST /ai/filler-removal": () => json({ fillerWords: [] }) });
    const { ai, deps } = setup(service);
    ai.getState().setDefaultProvider("openai");
    await runFillerDetection(deps);
    ai.getState().setProviderConfig("openai", { apiKey: KEY });
    ai.getState().setCustomFillerWords("okay, you know");
    await runFillerDetection(deps);

    const [bare, full] = service.requests.map((request) => request.body ?? {});
    expect(Object.keys(bare)).not.toContain("api_key");
    expect(Object.keys(bare)).not.toContain("custom_filler_words");
    expect(Object.keys(bare)).not.toContain("base_url");
    expect(full).toMatchObject({ provider: "openai", model: "gpt-4o", api_key: KEY });
    expect(full.custom_filler_words).toBe("okay, you know");
  });

  it("names the built-in provider alone, whatever the others hold, on both requests", async () => {
    const service = createFakeService({
      "POST /ai/filler-removal": () =>
        json({ fillerWords: [{ index: 1, word: "um", reason: "Hesitation" }] }),
      "POST /ai/create-clip": () => json({ clips: [] }),
    });
    const { ai, deps } = setup(service);
    expect(ai.getState().defaultProvider).toBe("builtin");
    ai.getState().setProviderConfig("openai", { apiKey: KEY });
    ai.getState().setCustomFillerWords("okay");
    await runFillerDetection(deps);
    await runClipSearch(deps);

    const [filler, clips] = service.requests.map((request) => request.body);
    expect(filler).toEqual({
      transcript: "So um I think uh we like should go",
      words: WORDS.map((word, index) => ({ index, word: word.word })),
      provider: "builtin",
      custom_filler_words: "okay",
    });
    expect(Object.keys(clips ?? {}).sort()).toEqual([
      "input_path",
      "provider",
      "target_duration",
      "transcript",
      "words",
    ]);
    expect(clips?.provider).toBe("builtin");
    expect(ai.getState().fillerResult?.fillerWords).toEqual([{ index: 1, word: "um", reason: "Hesitation" }]);
  });

  it.each([
    [
      "the answer's error",
      () => json({ error: "Could not reach Ollama at http://localhost:11434" }, 502),
      "Could not reach Ollama at http://localhost:11434",
    ],
    [
      "the status when the error field is missing",
      () => json({ detail: "x" }, 500),
      "Filler detection failed (500)",
    ],
    [
      "the status when the answer is not JSON",
      () => new Response("<html>Bad gateway</html>", { status: 502 }),
      "Filler detection failed (502)",
    ],
    [
      "a clear text for a good status without JSON",
      () => new Response("ok"),
      "Filler detection failed: the processing service's answer is not JSON",
    ],
  ])("reports %s", async (_case, answer, expected) => {
    const { ai, deps } = setup(createFakeService({ "POST /ai/filler-removal": answer }));
    ai.getState().setFillerResult({ fillerWords: FILLERS });
    await runFillerDetection(deps);
    expect(ai.getState().requestError).toBe(expected);
    expect(ai.getState().isProcessing).toBe(false);
    expect(ai.getState().fillerResult).toEqual({ fillerWords: FILLERS });
  });

  it("shows the connection error when the service is unreachable, and changes nothing", async () => {
    const service = createFakeService();
    service.unreachable = true;
    const { editor, ai, deps } = setup(service);
    await runFillerDetection(deps);
    expect(ai.getState().requestError).toBe("Could not connect to the server.");
    expect(editor.getState().cutRanges).toEqual([]);

    // The next request starts with the error cleared.
    service.unreachable = false;
    service.routes.set("POST /ai/filler-removal", () => json({ fillerWords: [] }));
    await runFillerDetection(deps);
    expect(ai.getState().requestError).toBeNull();
  });

  it("never shows or logs the key, even when the service repeats it", async () => {
    const service = createFakeService({
      "POST /ai/filler-removal": () => json({ error: `OpenAI refused the key ${KEY}` }, 502),
    });
    const { ai, deps } = setup(service);
    ai.getState().setDefaultProvider("openai");
    ai.getState().setProviderConfig("openai", { apiKey: KEY });
    await runFillerDetection(deps);
    expect(ai.getState().requestError).toBe("OpenAI refused the key ***");
    expect(JSON.stringify(vi.mocked(console.error).mock.calls)).not.toContain(KEY);
  });

  it("does nothing without words", async () => {
    const { editor, service, deps } = setup();
    editor.getState().setTranscription({ words: [], segments: [], language: "" });
    await runFillerDetection(deps);
    expect(service.requests).toEqual([]);
  });
});

describe("acting on detected filler words", () => {
  function withResult() {
    const context = setup();
    context.ai.getState().setFillerResult({ fillerWords: FILLERS });
    return context;
  }

  it("applies one word: a cut over it, and it leaves the list", () => {
    const { editor, ai, deps } = withResult();
    applyFillerWord(deps, 4);
    expect(cutSpans(editor)).toEqual([[1.4, 1.6]]);
    expect(ai.getState().fillerResult?.fillerWords.map((f) => f.index)).toEqual([1, 6]);
  });

  it("dismisses one word: off the list, the transcript untouched", () => {
    const { editor, ai, deps } = withResult();
    dismissFillerWord(deps, 1);
    expect(editor.getState().cutRanges).toEqual([]);
    expect(ai.getState().fillerResult?.fillerWords.map((f) => f.index)).toEqual([4, 6]);
  });

  it("closes the list once the last word is applied or dismissed", () => {
    const { ai, deps } = withResult();
    applyFillerWord(deps, 1);
    dismissFillerWord(deps, 4);
    applyFillerWord(deps, 6);
    expect(ai.getState().fillerResult).toBeNull();
  });

  it("applies all as separate cuts, highest index first, skipping stale and missing words", () => {
    const { editor, ai, deps } = withResult();
    ai.getState().setFillerResult({
      fillerWords: [
        ...FILLERS,
        { index: 40, word: "um", reason: "" },
        { index: 2, word: "well", reason: "" },
      ],
    });
    applyAllFillerWords(deps);
    expect(cutSpans(editor)).toEqual([
      [2.0, 2.3],
      [1.4, 1.6],
      [0.4, 0.7],
    ]);
    expect(ai.getState().fillerResult).toBeNull();
  });

  it("takes back Apply All with one undo, leaving a word cut before it", () => {
    const { editor, deps } = withResult();
    applyFillerWord(deps, 4);
    applyAllFillerWords(deps);
    expect(editor.getState().cutRanges).toHaveLength(3);
    editor.getState().undo();
    expect(cutSpans(editor)).toEqual([[1.4, 1.6]]);
    editor.getState().redo();
    expect(editor.getState().cutRanges).toHaveLength(3);
  });

  it("adds no cut for a word shorter than the shortest zone", () => {
    const { editor, ai, deps } = setup();
    editor.getState().setTranscription({ words: makeWords(["uh", 1, 1.005]), segments: [], language: "" });
    ai.getState().setFillerResult({ fillerWords: [{ index: 0, word: "uh", reason: "" }] });
    applyAllFillerWords(deps);
    expect(editor.getState().cutRanges).toEqual([]);
  });
});

describe("clip suggestions", () => {
  const CLIP = { title: "Why we should go", startTime: 0.4, endTime: 2.7, reason: "A clear hook" };

  it("sends timed words with a 60-second target, the media to the built-in provider, and keeps the clips", async () => {
    const service = createFakeService({ "POST /ai/create-clip": () => json({ clips: [CLIP] }) });
    const { ai, editor, deps } = setup(service);
    ai.getState().setCustomFillerWords("okay");
    await runClipSearch(deps);
    expect(ai.getState().requestError).toBeNull();
    const body = service.requests[0].body ?? {};
    expect(body.target_duration).toBe(60);
    expect((body.words as unknown[])[1]).toEqual({ index: 1, word: "um", start: 0.4, end: 0.7 });
    expect(body).not.toHaveProperty("custom_filler_words");
    expect(body.input_path).toBe(editor.getState().videoPath);
    expect(ai.getState().clipSuggestions).toEqual([CLIP]);
    ai.getState().setDefaultProvider("ollama");
    await runClipSearch(deps);
    expect(service.requests[1].body).not.toHaveProperty("input_path");
  });

  it("shows the built-in model's download while the search waits on it", async () => {
    const seen: string[] = [];
    let answer: (response: Response) => void = () => {};
    const service = createFakeService({
      "POST /ai/create-clip": () => new Promise<Response>((resolve) => (answer = resolve)),
      "GET /ai/builtin-model": () =>
        json({
          name: "SmolLM2-1.7B-Instruct",
          ready: false,
          downloading: true,
          doneBytes: 5e8,
          totalBytes: 2e9,
        }),
    });
    const { ai, deps } = setup(service);
    const unwatch = ai.subscribe((state) => seen.push(state.processingMessage));
    const search = runClipSearch(deps, 5);
    await vi.waitFor(() => expect(seen).toContain("Downloading SmolLM2-1.7B-Instruct… 25% of 1.9 GB"));
    service.routes.set("GET /ai/builtin-model", () => json({ name: "SmolLM2-1.7B-Instruct", ready: true }));
    await vi.waitFor(() => expect(ai.getState().processingMessage).toBe("Finding best clip segments..."));
    answer(json({ clips: [CLIP] }));
    await search;
    unwatch();
    expect(ai.getState().clipSuggestions).toEqual([CLIP]);
    expect(ai.getState().isProcessing).toBe(false);
  });

  it("clears the list for an answer without clips, and reports a failure in its own words", async () => {
    const service = createFakeService({ "POST /ai/create-clip": () => json({}) });
    const { ai, deps } = setup(service);
    ai.getState().setClipSuggestions([CLIP]);
    await runClipSearch(deps);
    expect(ai.getState().clipSuggestions).toEqual([]);
    service.routes.set("POST /ai/create-clip", () => new Response("", { status: 504 }));
    await runClipSearch(deps);
    expect(ai.getState().requestError).toBe("Clip creation failed (504)");
  });

  it("exports a clip under the next free name, so an earlier export is never replaced", async () => {
    const existing = new Set(["/media/Why_we_should_go_clip.mp4"]);
    const service = createFakeService({
      "HEAD /file": (request) =>
        new Response(null, { status: existing.has(request.query.get("path") ?? "") ? 200 : 404 }),
      "POST /export": (request) => {
        existing.add(String(request.body?.output_path));
        return json({ output_path: request.body?.output_path });
      },
    });
    const { service: fake, showMessage, deps } = setup(service);
    await exportSuggestedClip(deps, CLIP);
    await exportSuggestedClip(deps, CLIP);

    const exports = fake.requests.filter((request) => request.path === "/export").map((r) => r.body);
    expect(exports[0]).toEqual({
      input_path: "/media/talk.mp4",
      output_path: "/media/Why_we_should_go_clip-2.mp4",
      keep_segments: [{ start: 0.4, end: 2.7 }],
      mode: "fast",
      format: "mp4",
    });
    expect(exports[1]?.output_path).toBe("/media/Why_we_should_go_clip-3.mp4");
    expect(showMessage.mock.calls).toEqual([
      ["Clip exported to: /media/Why_we_should_go_clip-2.mp4"],
      ["Clip exported to: /media/Why_we_should_go_clip-3.mp4"],
    ]);
  });

  const freeName = () => new Response(null, { status: 404 });
  it.each([
    [
      "a refused export",
      { "HEAD /file": freeName, "POST /export": () => json({ detail: "no space" }, 500) },
      "Export failed: no space",
    ],
    [
      "an export refused with a structured reason",
      { "HEAD /file": freeName, "POST /export": () => json({ detail: [{ loc: "mode" }] }, 422) },
      'Export failed: [{"loc":"mode"}]',
    ],
    [
      "an export refused without a readable reason",
      { "HEAD /file": freeName, "POST /export": () => new Response("<html>", { status: 502 }) },
      "Export failed: HTTP 502",
    ],
    [
      "a name that cannot be checked",
      { "HEAD /file": () => new Response(null, { status: 500 }) },
      "Could not check whether /media/Why_we_should_go_clip.mp4 exists (500)",
    ],
  ])("tells the user when %s fails, without exporting over anything", async (_case, routes, logged) => {
    const { service, showMessage, deps } = setup(createFakeService(routes));
    await exportSuggestedClip(deps, CLIP);
    expect(showMessage).toHaveBeenCalledWith(CLIP_EXPORT_FAILED);
    expect(console.error).toHaveBeenCalledWith("Clip export error:", logged);
    if (!("POST /export" in routes)) expect(service.requests.some((r) => r.path === "/export")).toBe(false);
  });
});

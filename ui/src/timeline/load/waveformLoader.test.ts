import { describe, expect, it, vi } from "vitest";
import { monoWav } from "../testing/wavBytes";
import { inlineDecoder, type WaveformDecoder } from "./waveformDecoder";
import { loadWaveform, makeRequestId, waveformUrl, type LoaderDeps } from "./waveformLoader";

const SOURCE = { backendUrl: "http://127.0.0.1:8000", videoPath: "/media/my talk #1.mp4" };
const URL_TEXT = "http://127.0.0.1:8000/audio/waveform?path=%2Fmedia%2Fmy%20talk%20%231.mp4";

const quietLog = () => ({ info: vi.fn(), warn: vi.fn(), error: vi.fn() });

function deps(answer: () => Promise<Response>, changes: Partial<LoaderDeps> = {}): LoaderDeps {
  return {
    fetch: vi.fn(answer) as unknown as typeof fetch,
    decoder: inlineDecoder,
    log: quietLog(),
    ...changes,
  };
}

const bodyOf = (bytes: Uint8Array) => new Response(bytes.slice().buffer as ArrayBuffer);

describe("loadWaveform", () => {
  it("asks the service for the media path as a query component and decodes the answer", async () => {
    const log = quietLog();
    const loaderDeps = deps(async () => bodyOf(monoWav([0, 16384, -16384], 100)), { log });
    const outcome = await loadWaveform(SOURCE, new AbortController().signal, loaderDeps);
    expect(waveformUrl(SOURCE)).toBe(URL_TEXT);
    expect(loaderDeps.fetch).toHaveBeenCalledWith(
      URL_TEXT,
      expect.objectContaining({ signal: expect.anything() }),
    );
    expect(outcome.kind === "loaded" && Array.from(outcome.loaded.waveform.samples)).toEqual([
      0, 16384, -16384,
    ]);
    const lines = log.info.mock.calls.map(([line]) => line as string);
    expect(lines.every((line) => /^\[WaveformTimeline\] req=[0-9a-z]+-[0-9a-z]{6} /.test(line))).toBe(true);
    expect(lines.at(-1)).toMatch(/parsed wav ok — duration: 0\.03s, sampleRate: 100Hz, samples: 3$/);
  });

  it.each<[string, () => Promise<Response>, string]>([
    [
      "an unreachable service",
      () => Promise.reject(new TypeError("Load failed")),
      "Cannot reach backend at http://127.0.0.1:8000. Start the backend server and reload the project.",
    ],
    [
      "a failing status",
      async () => new Response("boom", { status: 500, statusText: "Internal Server Error" }),
      "HTTP 500: Internal Server Error",
    ],
    ["an empty body", async () => new Response(new ArrayBuffer(0)), "Server returned an empty file"],
    ["a body too small for a WAV", async () => new Response(new ArrayBuffer(43)), "WAV file too small"],
  ])("reports %s with the waveform URL", async (_, answer, message) => {
    const outcome = await loadWaveform(SOURCE, new AbortController().signal, deps(answer));
    expect(outcome).toEqual({ kind: "failed", text: `Waveform unavailable — ${message} [URL: ${URL_TEXT}]` });
  });

  it("says the audio could not be decoded when the failure has no message", async () => {
    const failing: WaveformDecoder = {
      start: () => ({ push: () => {}, finish: () => Promise.reject(new Error("")), abort: () => {} }),
    };
    const loaderDeps = deps(async () => bodyOf(monoWav([1, 2])), { decoder: failing });
    const outcome = await loadWaveform(SOURCE, new AbortController().signal, loaderDeps);
    expect(outcome).toEqual({
      kind: "failed",
      text: `Waveform unavailable — audio could not be decoded [URL: ${URL_TEXT}]`,
    });
  });

  it.each(["response", "body", "decoding"])(
    "stops without a result when aborted while the %s is awaited",
    async (stage) => {
      const controller = new AbortController();
      const bytes = monoWav([1, 2]);
      // Pulled only when read (no queue ahead), so "body" aborts in the middle of reading.
      const body = new ReadableStream<Uint8Array>(
        {
          pull(stream) {
            if (stage === "body") controller.abort();
            stream.enqueue(bytes);
            stream.close();
          },
        },
        { highWaterMark: 0 },
      );
      const loaderDeps = deps(async () => {
        if (stage === "response") controller.abort();
        return new Response(body);
      });
      const job = inlineDecoder.start(null);
      const abort = vi.fn();
      loaderDeps.decoder = {
        start: () => ({
          push: (chunk) => job.push(chunk),
          finish: () => {
            controller.abort();
            return job.finish();
          },
          abort,
        }),
      };
      expect(await loadWaveform(SOURCE, controller.signal, loaderDeps)).toEqual({ kind: "aborted" });
      // A job whose body stopped coming is dropped.
      expect(abort).toHaveBeenCalledTimes(stage === "body" ? 1 : 0);
    },
  );

  it("treats a fetch aborted by its signal as cancelled, not as an unreachable service", async () => {
    const controller = new AbortController();
    const loaderDeps = deps(() => {
      controller.abort();
      return Promise.reject(new DOMException("aborted", "AbortError"));
    });
    expect(await loadWaveform(SOURCE, controller.signal, loaderDeps)).toEqual({ kind: "aborted" });
    expect(loaderDeps.log!.error).not.toHaveBeenCalled();
  });
});

describe("makeRequestId", () => {
  it("writes the time and six random characters in base 36", () => {
    expect(makeRequestId(1700000000000, 0.5)).toBe("loyw3v28-i00000");
  });
});

import { describe, expect, it, vi } from "vitest";
import { monoWav } from "../testing/wavBytes";
import { decodeWaveform } from "./decodeWaveform";
import { loadWaveform, makeRequestId, waveformUrl, type LoaderDeps } from "./waveformLoader";

const SOURCE = { backendUrl: "http://127.0.0.1:8000", videoPath: "/media/my talk #1.mp4" };
const URL_TEXT = "http://127.0.0.1:8000/audio/waveform?path=%2Fmedia%2Fmy%20talk%20%231.mp4";

const quietLog = () => ({ info: vi.fn(), warn: vi.fn(), error: vi.fn() });

function deps(answer: () => Promise<Response>, changes: Partial<LoaderDeps> = {}): LoaderDeps {
  return {
    fetch: vi.fn(answer) as unknown as typeof fetch,
    decode: async (bytes) => decodeWaveform(bytes),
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
    const loaderDeps = deps(async () => bodyOf(monoWav([1, 2])), {
      decode: () => Promise.reject(new Error("")),
    });
    const outcome = await loadWaveform(SOURCE, new AbortController().signal, loaderDeps);
    expect(outcome).toEqual({
      kind: "failed",
      text: `Waveform unavailable — audio could not be decoded [URL: ${URL_TEXT}]`,
    });
  });

  it("stops without a result when aborted while the body or the decoding is awaited", async () => {
    for (const stage of ["body", "decode"] as const) {
      const controller = new AbortController();
      const response = bodyOf(monoWav([1, 2]));
      const loaderDeps = deps(async () => {
        if (stage === "body") controller.abort();
        return response;
      });
      loaderDeps.decode = async (bytes) => {
        controller.abort();
        return decodeWaveform(bytes);
      };
      expect(await loadWaveform(SOURCE, controller.signal, loaderDeps)).toEqual({ kind: "aborted" });
    }
  });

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

import { afterEach, describe, expect, it, vi } from "vitest";
import { monoWav } from "../testing/wavBytes";
import type { DecodeRequest } from "./decodeMessages";
import { createWaveformDecoder } from "./waveformDecoder";

/** A worker that only records what it is sent; the test plays its answers. */
function fakeWorker() {
  const sent: DecodeRequest[] = [];
  const worker = {
    onmessage: null as ((event: MessageEvent) => void) | null,
    onerror: null as ((event: ErrorEvent) => void) | null,
    postMessage: vi.fn((message: DecodeRequest) => sent.push(message)),
    terminate: vi.fn(),
  };
  const answer = (data: unknown) => worker.onmessage?.({ data } as MessageEvent);
  const fail = () => worker.onerror?.({ preventDefault() {}, message: "boom" } as ErrorEvent);
  return { worker, sent, answer, fail, create: () => worker as unknown as Worker };
}

const body = monoWav([100, -200, 300]);

afterEach(() => {
  vi.useRealTimers();
});

describe("createWaveformDecoder", () => {
  it("holds chunks until the worker has started, then hands them over", async () => {
    const fake = fakeWorker();
    const decoder = createWaveformDecoder(fake.create);
    const job = decoder.start(body.length);
    job.push(body);
    const finished = job.finish();
    expect(fake.sent).toEqual([]);

    fake.answer({ ready: true });
    expect(fake.sent.map((message) => message.kind)).toEqual(["begin", "chunk", "end"]);
    const samples = Int16Array.of(100, -200, 300);
    fake.answer({
      id: fake.sent[0].id,
      ok: true,
      samples,
      sampleRate: 8000,
      duration: 3 / 8000,
      mins: [],
      maxs: [],
    });
    expect((await finished).waveform.samples).toBe(samples);
    decoder.dispose();
  });

  it("decodes on the page when the worker fails before it has started, and says so", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const fake = fakeWorker();
    const decoder = createWaveformDecoder(fake.create);
    const job = decoder.start(null);
    job.push(body);
    fake.fail();
    expect(Array.from((await job.finish()).waveform.samples)).toEqual([100, -200, 300]);
    expect(fake.sent).toEqual([]);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/decoding worker failed/), "boom");
    warn.mockRestore();
  });

  it("decodes on the page when the worker never announces itself", async () => {
    vi.useFakeTimers();
    const fake = fakeWorker();
    const decoder = createWaveformDecoder(fake.create);
    const job = decoder.start(null);
    job.push(body);
    const finished = job.finish();
    await vi.advanceTimersByTimeAsync(5000);
    expect(Array.from((await finished).waveform.samples)).toEqual([100, -200, 300]);
  });

  it("passes the worker's refusal on with its message", async () => {
    const fake = fakeWorker();
    const decoder = createWaveformDecoder(fake.create);
    fake.answer({ ready: true });
    const job = decoder.start(null);
    job.push(body);
    const finished = job.finish();
    fake.answer({ id: fake.sent[0].id, ok: false, message: "WAV file too small" });
    await expect(finished).rejects.toThrow("WAV file too small");
  });
});

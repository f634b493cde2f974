// Runs waveform decoding in a worker when the platform offers one, and on the page
// otherwise. A body is handed to the worker (without copying) only once the worker has
// announced that its script loaded, so a worker that cannot start never swallows one.

import { decodeWaveform } from "./decodeWaveform";
import type { DecodeReply, DecodeRequest, WorkerReady } from "./decodeMessages";
import type { LoadedWaveform, WaveformDecoder } from "./waveformLoader";

export interface WaveformDecoderHandle {
  decode: WaveformDecoder;
  /** Ends the worker; decodes still running reject. */
  dispose(): void;
}

/** How long a worker may take to announce itself before decoding falls back to the page. */
const READY_TIMEOUT_MS = 5000;

function defaultWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("./decodeWorker.ts", import.meta.url), { type: "module" });
}

const decodeInline: WaveformDecoder = async (bytes) => decodeWaveform(bytes);

export function createWaveformDecoder(
  createWorker: () => Worker | null = defaultWorker,
): WaveformDecoderHandle {
  let worker: Worker | null = null;
  try {
    worker = createWorker();
  } catch (error) {
    console.warn("[WaveformTimeline] decoding on the page: the worker did not start", error);
  }
  if (!worker) return { decode: decodeInline, dispose: () => {} };

  const pending = new Map<number, { resolve(loaded: LoadedWaveform): void; reject(error: Error): void }>();
  let nextId = 1;
  let settleReady: (ready: boolean) => void = () => {};
  const ready = new Promise<boolean>((resolve) => {
    settleReady = resolve;
  });
  const timer = setTimeout(() => settleReady(false), READY_TIMEOUT_MS);

  const fail = (message: string) => {
    settleReady(false);
    for (const job of pending.values()) job.reject(new Error(message));
    pending.clear();
  };

  worker.onmessage = (event: MessageEvent<DecodeReply | WorkerReady>) => {
    const data = event.data;
    if ("ready" in data) {
      clearTimeout(timer);
      settleReady(true);
      return;
    }
    const job = pending.get(data.id);
    if (!job) return;
    pending.delete(data.id);
    if (!data.ok) {
      job.reject(new Error(data.message));
      return;
    }
    job.resolve({
      waveform: { samples: data.samples, sampleRate: data.sampleRate, duration: data.duration },
      pyramid: { samples: data.samples, mins: data.mins, maxs: data.maxs },
    });
  };
  worker.onerror = (event) => {
    event.preventDefault();
    console.warn(
      "[WaveformTimeline] the decoding worker failed; decoding on the page from now on:",
      event.message,
    );
    worker?.terminate();
    worker = null;
    fail("");
  };

  const decode: WaveformDecoder = async (bytes) => {
    if (!(await ready) || !worker) return decodeInline(bytes);
    const id = nextId++;
    return new Promise<LoadedWaveform>((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker!.postMessage({ id, bytes } satisfies DecodeRequest, [bytes]);
    });
  };

  return {
    decode,
    dispose() {
      clearTimeout(timer);
      worker?.terminate();
      worker = null;
      fail("");
    },
  };
}

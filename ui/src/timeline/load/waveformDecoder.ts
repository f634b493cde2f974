// Runs waveform decoding in a worker when the platform offers one, and on the page
// otherwise. Chunks are handed to the worker (without copying) only once the worker has
// announced that its script loaded; until then they wait here, so a worker that cannot
// start never swallows a body: its job then decodes on the page.

import type { DecodeReply, DecodeRequest, WorkerReady } from "./decodeMessages";
import { createWaveformAssembler } from "./waveformAssembler";
import type { DecodeJob, LoadedWaveform, WaveformDecoder } from "./waveformTypes";

export type { DecodeJob, WaveformDecoder } from "./waveformTypes";

export interface WaveformDecoderHandle extends WaveformDecoder {
  /** Ends the worker; jobs still running reject. */
  dispose(): void;
}

/** How long a worker may take to announce itself before decoding falls back to the page. */
const READY_TIMEOUT_MS = 5000;

function defaultWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("./decodeWorker.ts", import.meta.url), { type: "module" });
}

/** Decoding on the page, piece by piece as the chunks come. */
export const inlineDecoder: WaveformDecoder = {
  start(expectedBytes) {
    const assembler = createWaveformAssembler(expectedBytes);
    return {
      push: (chunk) => assembler.push(chunk),
      finish: async () => assembler.finish(),
      abort: () => {},
    };
  },
};

/** The chunk's bytes as a buffer of their own, which can be handed over. */
function ownBuffer(chunk: Uint8Array): ArrayBuffer {
  const whole = chunk.byteOffset === 0 && chunk.byteLength === chunk.buffer.byteLength;
  return (whole ? chunk.buffer : chunk.slice().buffer) as ArrayBuffer;
}

export function createWaveformDecoder(
  createWorker: () => Worker | null = defaultWorker,
): WaveformDecoderHandle {
  let worker: Worker | null = null;
  try {
    worker = createWorker();
  } catch (error) {
    console.warn("[WaveformTimeline] decoding on the page: the worker did not start", error);
  }
  if (!worker) return { ...inlineDecoder, dispose: () => {} };

  const pending = new Map<number, { resolve(loaded: LoadedWaveform): void; reject(error: Error): void }>();
  let nextId = 1;
  /** Null until the worker has announced itself (true) or failed to (false). */
  let ready: boolean | null = null;
  const waiting = new Set<() => void>();
  const settleReady = (value: boolean) => {
    if (ready !== null) return;
    ready = value;
    clearTimeout(timer);
    for (const flush of [...waiting]) flush();
    waiting.clear();
  };
  const timer = setTimeout(() => settleReady(false), READY_TIMEOUT_MS);

  const failAll = () => {
    for (const job of pending.values()) job.reject(new Error(""));
    pending.clear();
  };
  const stop = () => {
    worker?.terminate();
    worker = null;
    settleReady(false);
    failAll();
  };

  worker.onmessage = (event: MessageEvent<DecodeReply | WorkerReady>) => {
    const data = event.data;
    if ("ready" in data) {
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
    stop();
  };

  const send = (request: DecodeRequest, transfer: ArrayBuffer[] = []) =>
    worker?.postMessage(request, transfer);

  const start = (expectedBytes: number | null): DecodeJob => {
    const id = nextId++;
    /** Where chunks go once the worker's state is known: the worker, or a job on the page. */
    let target: DecodeJob | null = null;
    const early: Uint8Array[] = [];
    let finishing: { settled(target: DecodeJob): void; dropped(): void } | null = null;

    const toWorker = (): DecodeJob => {
      send({ kind: "begin", id, expectedBytes });
      return {
        push: (chunk) => {
          const bytes = ownBuffer(chunk);
          send({ kind: "chunk", id, bytes }, [bytes]);
        },
        finish: () =>
          new Promise<LoadedWaveform>((resolve, reject) => {
            if (!worker) {
              reject(new Error(""));
              return;
            }
            pending.set(id, { resolve, reject });
            send({ kind: "end", id });
          }),
        abort: () => {
          pending.delete(id);
          send({ kind: "abort", id });
        },
      };
    };
    const settle = () => {
      target = ready && worker ? toWorker() : inlineDecoder.start(expectedBytes);
      for (const chunk of early) target.push(chunk);
      early.length = 0;
      finishing?.settled(target);
    };
    if (ready === null) waiting.add(settle);
    else settle();

    return {
      push: (chunk) => (target ? target.push(chunk) : early.push(chunk)),
      finish: () =>
        target
          ? target.finish()
          : new Promise<LoadedWaveform>((resolve, reject) => {
              finishing = {
                settled: (settled) => settled.finish().then(resolve, reject),
                dropped: () => reject(new DOMException("The load was superseded", "AbortError")),
              };
            }),
      abort: () => {
        waiting.delete(settle);
        early.length = 0;
        if (target) target.abort();
        else finishing?.dropped();
      },
    };
  };

  return {
    start,
    dispose() {
      clearTimeout(timer);
      stop();
    },
  };
}

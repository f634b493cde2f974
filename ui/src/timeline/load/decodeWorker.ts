// Worker entry: decodes waveform bodies off the page's thread as their chunks arrive, so
// a five-hour rendering (18 million samples) never stalls drawing or input, and hands
// the arrays back without copying them.

import type { DecodeReply, DecodeRequest, WorkerReady } from "./decodeMessages";
import { createWaveformAssembler, type WaveformAssembler } from "./waveformAssembler";

const post = (message: DecodeReply | WorkerReady, transfer: ArrayBuffer[] = []) =>
  (self as unknown as Worker).postMessage(message, transfer);

const jobs = new Map<number, WaveformAssembler>();

self.onmessage = (event: MessageEvent<DecodeRequest>) => {
  const request = event.data;
  if (request.kind === "begin") {
    jobs.set(request.id, createWaveformAssembler(request.expectedBytes));
  } else if (request.kind === "chunk") {
    jobs.get(request.id)?.push(new Uint8Array(request.bytes));
  } else if (request.kind === "abort") {
    jobs.delete(request.id);
  } else {
    const job = jobs.get(request.id);
    jobs.delete(request.id);
    if (!job) return;
    try {
      const { waveform, pyramid } = job.finish();
      // A mono body's samples are a view on the received bytes: that buffer goes along once.
      const buffers = [waveform.samples, ...pyramid.mins, ...pyramid.maxs].map(
        (array) => array.buffer as ArrayBuffer,
      );
      post(
        {
          id: request.id,
          ok: true,
          samples: waveform.samples,
          sampleRate: waveform.sampleRate,
          duration: waveform.duration,
          mins: pyramid.mins,
          maxs: pyramid.maxs,
        },
        [...new Set(buffers)],
      );
    } catch (error) {
      post({
        id: request.id,
        ok: false,
        message: error instanceof Error ? error.message : String(error ?? ""),
      });
    }
  }
};

post({ ready: true });

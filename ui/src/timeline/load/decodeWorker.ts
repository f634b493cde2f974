// Worker entry: decodes one WAV body per message off the page's thread, so a five-hour
// rendering (18 million samples) never stalls drawing or input, and hands the arrays
// back without copying them.

import { decodeWaveform } from "./decodeWaveform";
import type { DecodeReply, DecodeRequest, WorkerReady } from "./decodeMessages";

self.onmessage = (event: MessageEvent<DecodeRequest>) => {
  const { id, bytes } = event.data;
  let reply: DecodeReply;
  let transfer: ArrayBuffer[] = [];
  try {
    const { waveform, pyramid } = decodeWaveform(bytes);
    reply = {
      id,
      ok: true,
      samples: waveform.samples,
      sampleRate: waveform.sampleRate,
      duration: waveform.duration,
      mins: pyramid.mins,
      maxs: pyramid.maxs,
    };
    transfer = [waveform.samples, ...pyramid.mins, ...pyramid.maxs].map(
      (array) => array.buffer as ArrayBuffer,
    );
  } catch (error) {
    reply = { id, ok: false, message: error instanceof Error ? error.message : String(error ?? "") };
  }
  (self as unknown as Worker).postMessage(reply, transfer);
};

(self as unknown as Worker).postMessage({ ready: true } satisfies WorkerReady);

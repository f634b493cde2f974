// Messages between the page and the decoding worker.

export interface DecodeRequest {
  id: number;
  bytes: ArrayBuffer;
}

/** Posted once when the worker's script has loaded: from then on bodies can be handed over. */
export interface WorkerReady {
  ready: true;
}

export type DecodeReply =
  | {
      id: number;
      ok: true;
      samples: Float32Array;
      sampleRate: number;
      duration: number;
      mins: Float32Array[];
      maxs: Float32Array[];
    }
  | { id: number; ok: false; message: string };

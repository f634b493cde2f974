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
      samples: Int16Array;
      sampleRate: number;
      duration: number;
      mins: Int16Array[];
      maxs: Int16Array[];
    }
  | { id: number; ok: false; message: string };

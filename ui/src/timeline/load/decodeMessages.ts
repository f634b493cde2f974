// Messages between the page and the decoding worker. A body goes over as a job: "begin",
// its chunks as they arrive, then "end" (answered with the decoded waveform or the reason
// it was refused) or "abort".

/** Posted once when the worker's script has loaded: from then on bodies can be handed over. */
export interface WorkerReady {
  ready: true;
}

export type DecodeRequest =
  | { kind: "begin"; id: number; expectedBytes: number | null }
  | { kind: "chunk"; id: number; bytes: ArrayBuffer }
  | { kind: "end"; id: number }
  | { kind: "abort"; id: number };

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

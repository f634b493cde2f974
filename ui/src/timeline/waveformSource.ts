// The waveform of the open media, as state views can read: one request at a time, a new
// media path, media URL or service URL aborting the running one, a late result never
// applied. Views tell it the current inputs; it tells them the waveform or the error.

import { createStore, type StoreApi } from "zustand/vanilla";
import { inlineDecoder, type WaveformDecoder } from "./load/waveformDecoder";
import { loadWaveform, type LoadedWaveform, type WaveformLog } from "./load/waveformLoader";

export interface WaveformSourceState {
  loaded: LoadedWaveform | null;
  /** The shown error text, or null. */
  error: string | null;
  /** A waveform was decoded at some point in this timeline's life. */
  everDecoded: boolean;
}

export interface WaveformInputs {
  videoUrl: string | null;
  videoPath: string | null;
  backendUrl: string;
}

export interface WaveformSource {
  state: StoreApi<WaveformSourceState>;
  /** Loads for these inputs unless they are the ones already asked for. */
  request(inputs: WaveformInputs): void;
  /** Clears the error and the waveform and asks again at once. */
  retry(): void;
  /** Aborts the running request and forgets the inputs, so the next request loads again. */
  cancel(): void;
  /** Where bodies are decoded; on the page while there is none. */
  setDecoder(decoder: WaveformDecoder | null): void;
}

const sameInputs = (a: WaveformInputs | null, b: WaveformInputs) =>
  a !== null && a.videoUrl === b.videoUrl && a.videoPath === b.videoPath && a.backendUrl === b.backendUrl;

export function createWaveformSource(fetcher: typeof fetch, log: WaveformLog = console): WaveformSource {
  const state = createStore<WaveformSourceState>()(() => ({ loaded: null, error: null, everDecoded: false }));
  let inputs: WaveformInputs | null = null;
  let controller: AbortController | null = null;
  let decoder: WaveformDecoder | null = null;
  const decoding: WaveformDecoder = {
    start: (expectedBytes) => (decoder ?? inlineDecoder).start(expectedBytes),
  };

  const start = () => {
    controller?.abort();
    controller = null;
    state.setState({ error: null });
    const current = inputs;
    if (!current?.videoUrl || !current.videoPath) {
      state.setState({ loaded: null });
      return;
    }
    const request = new AbortController();
    controller = request;
    const source = { backendUrl: current.backendUrl, videoPath: current.videoPath };
    void loadWaveform(source, request.signal, { fetch: fetcher, decoder: decoding, log }).then((outcome) => {
      if (request.signal.aborted) return;
      controller = null;
      if (outcome.kind === "loaded") state.setState({ loaded: outcome.loaded, everDecoded: true });
      else if (outcome.kind === "failed") state.setState({ error: outcome.text });
    });
  };

  return {
    state,
    request(next) {
      if (sameInputs(inputs, next)) return;
      inputs = { ...next };
      start();
    },
    retry() {
      state.setState({ error: null, loaded: null });
      start();
    },
    cancel() {
      controller?.abort();
      controller = null;
      inputs = null;
    },
    setDecoder(next) {
      decoder = next;
    },
  };
}

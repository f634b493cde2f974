// The timeline's waveform source for its life, with a decoder (a worker where the
// platform has one) made when the timeline appears, so it starts while the first
// request runs, and ended with the timeline.

import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { createWaveformDecoder, type WaveformDecoderHandle } from "./load/waveformDecoder";
import type { WaveformLog } from "./load/waveformLoader";
import { sharedWaveformFor } from "./sharedWaveform";
import { createWaveformSource, type WaveformInputs, type WaveformSourceState } from "./waveformSource";

export interface UseWaveformOptions extends WaveformInputs {
  fetch: typeof fetch;
  /** Where the request's diagnostic lines go. */
  log: WaveformLog;
  createDecoder?: () => WaveformDecoderHandle;
}

export interface WaveformState extends WaveformSourceState {
  retry(): void;
}

export function useWaveform({
  videoUrl,
  videoPath,
  backendUrl,
  fetch,
  log,
  createDecoder = createWaveformDecoder,
}: UseWaveformOptions): WaveformState {
  const [source] = useState(() => createWaveformSource(fetch, log));

  useEffect(() => {
    const decoder = createDecoder();
    source.setDecoder(decoder);
    return () => {
      source.setDecoder(null);
      decoder.dispose();
    };
  }, [source, createDecoder]);

  useEffect(() => {
    source.request({ videoUrl, videoPath, backendUrl });
    return () => source.cancel();
  }, [source, videoUrl, videoPath, backendUrl]);

  // Handed on to the window's other views of the recording (`sharedWaveform.ts`).
  useEffect(() => {
    const shared = sharedWaveformFor(fetch);
    const publish = () => shared.setState({ loaded: source.state.getState().loaded });
    publish();
    const stop = source.state.subscribe(publish);
    return () => {
      stop();
      shared.setState({ loaded: null });
    };
  }, [source, fetch]);

  const state = useStore(source.state);
  return { ...state, retry: source.retry };
}

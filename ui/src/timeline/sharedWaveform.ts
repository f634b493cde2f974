// The waveform the timeline has loaded, for the window's other views of the same recording
// (the media pane's overview of a sound-only recording), so the recording is fetched and
// decoded once. Keyed by the window's fetch: one timeline per window loads it.

import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";
import type { LoadedWaveform } from "./load/waveformLoader";

interface SharedWaveform {
  loaded: LoadedWaveform | null;
}

const shared = new WeakMap<object, StoreApi<SharedWaveform>>();

export function sharedWaveformFor(key: object): StoreApi<SharedWaveform> {
  let store = shared.get(key);
  if (!store) {
    store = createStore<SharedWaveform>()(() => ({ loaded: null }));
    shared.set(key, store);
  }
  return store;
}

/** The waveform the timeline of this window (its `fetch`) shows, or null while it has none. */
export function useSharedWaveform(key: object): LoadedWaveform | null {
  return useStore(sharedWaveformFor(key), (state) => state.loaded);
}

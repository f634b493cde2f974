// The names of the models the local Ollama offers, fetched through the processing service
// when the view showing them opens, again when the service's address changes, and on
// `refresh`. A refusal keeps the list; no connection empties it; nothing is shown either way.

import { useCallback, useEffect, useState } from "react";
import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";
import { fetchOllamaModels, type ServiceAccess } from "./aiService";

export interface OllamaModelListState {
  models: readonly string[];
  loading: boolean;
}

export interface OllamaModelList {
  state: StoreApi<OllamaModelListState>;
  load(access: ServiceAccess): void;
  /** Drops the answer of a request still running (the view closed or the address changed). */
  abandon(): void;
}

export function createOllamaModelList(): OllamaModelList {
  const state = createStore<OllamaModelListState>()(() => ({ models: [], loading: false }));
  // Only the latest request may change the list: an answer from an older address is stale.
  let latest = 0;
  return {
    state,
    load(access) {
      const request = ++latest;
      state.setState({ loading: true });
      fetchOllamaModels(access)
        .then((names) => {
          if (request === latest && names !== null) state.setState({ models: names });
        })
        .catch(() => {
          if (request === latest) state.setState({ models: [] });
        })
        .finally(() => {
          if (request === latest) state.setState({ loading: false });
        });
    },
    abandon() {
      latest++;
      state.setState({ loading: false });
    },
  };
}

export interface OllamaModels extends OllamaModelListState {
  refresh(): void;
}

export function useOllamaModels(backendUrl: string, fetchImpl: typeof fetch): OllamaModels {
  const [list] = useState(createOllamaModelList);
  const models = useStore(list.state, (state) => state.models);
  const loading = useStore(list.state, (state) => state.loading);
  const refresh = useCallback(
    () => list.load({ backendUrl, fetch: fetchImpl }),
    [list, backendUrl, fetchImpl],
  );
  useEffect(() => {
    refresh();
    return () => list.abandon();
  }, [list, refresh]);
  return { models, loading, refresh };
}

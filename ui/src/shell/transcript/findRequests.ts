// Lets the "search" action press the transcript editor's "Find" button. The editor on
// screen registers its handler with its window's requests; with no editor shown a
// request does nothing.

export interface FindRequests {
  /** Registers the shown editor's handler; returns the function that unregisters it. */
  register(handler: () => void): () => void;
  request(): void;
}

export function createFindRequests(): FindRequests {
  let openFind: (() => void) | null = null;
  return {
    register(handler) {
      openFind = handler;
      return () => {
        if (openFind === handler) openFind = null;
      };
    },
    request() {
      openFind?.();
    },
  };
}

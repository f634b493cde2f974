// Lets the keyboard's "search" shortcut press the transcript editor's "Find" button. The
// editor on screen registers its handler; with no editor shown the request does nothing.

let openFindHandler: (() => void) | null = null;

/** Registers the shown editor's handler; returns the function that unregisters it. */
export function registerFindHandler(handler: () => void): () => void {
  openFindHandler = handler;
  return () => {
    if (openFindHandler === handler) openFindHandler = null;
  };
}

export function requestTranscriptFind(): void {
  openFindHandler?.();
}

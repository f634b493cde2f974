import silence from "./silence.wav";

/** How long after start the warm-up waits, so that the start screen paints first. */
const WARM_UP_DELAY_MS = 500;

/** The parts of a media element the warm-up uses. */
export type WarmUpElement = Pick<
  HTMLMediaElement,
  "addEventListener" | "removeEventListener" | "removeAttribute" | "load" | "preload" | "muted" | "src"
>;

/**
 * Loads a silent sound of a few hundred bytes into a detached element, then lets it go.
 * WebKit starts its media framework on the page's thread the first time an element gets a
 * source: some 70 ms, and a third of a second when the framework lists its plugins afresh.
 * Paid while the start screen waits for the user, that cost no longer falls on the first
 * project opened, whose video would hold up the first painting of its transcript.
 * Resolves once the sound has loaded or failed to; a failure only means no warm-up.
 */
export function warmUpMedia(element: WarmUpElement = new Audio()): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      element.removeEventListener("loadeddata", done);
      element.removeEventListener("error", done);
      // Without a source the element drops its player.
      element.removeAttribute("src");
      element.load();
      resolve();
    };
    element.addEventListener("loadeddata", done);
    element.addEventListener("error", done);
    element.preload = "auto";
    element.muted = true;
    element.src = silence;
  });
}

/** Warms the media framework once the page is idle after start. */
export function scheduleMediaWarmUp(page: Window): void {
  page.setTimeout(() => {
    const start = () => void warmUpMedia();
    if (typeof page.requestIdleCallback === "function") page.requestIdleCallback(start, { timeout: 2000 });
    else start();
  }, WARM_UP_DELAY_MS);
}

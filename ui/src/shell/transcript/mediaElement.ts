// The window's media element: the player's video element, which also plays audio files.

export function findMediaElement(): HTMLMediaElement | null {
  return typeof document === "undefined" ? null : document.querySelector("video");
}

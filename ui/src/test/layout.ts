// jsdom lays nothing out, so every element is 0 px high and the transcript's virtualised
// list builds no paragraph. Files that show the transcript give elements a height.

import { afterAll, beforeAll } from "vitest";

/** For the whole test file, every element reports this client height. */
export function giveElementsClientHeight(pixels: number): void {
  const original = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => pixels });
  });
  afterAll(() => {
    if (original) Object.defineProperty(HTMLElement.prototype, "clientHeight", original);
  });
}

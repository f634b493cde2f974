import { describe, expect, it } from "vitest";
import { warmUpMedia, type WarmUpElement } from "./mediaWarmUp";

/** An element that records what the warm-up does to it. */
function fakeElement() {
  const events = new EventTarget();
  const calls: string[] = [];
  const element: WarmUpElement = {
    addEventListener: events.addEventListener.bind(events) as WarmUpElement["addEventListener"],
    removeEventListener: events.removeEventListener.bind(events) as WarmUpElement["removeEventListener"],
    removeAttribute: (name: string) => calls.push(`remove ${name}`),
    load: () => calls.push("load"),
    preload: "none",
    muted: false,
    src: "",
  };
  return { element, events, calls };
}

describe("warming up the media framework", () => {
  it.each(["loadeddata", "error"])("loads a muted sound and lets it go on %s", async (event) => {
    const { element, events, calls } = fakeElement();
    let settled = false;
    const warmed = warmUpMedia(element).then(() => (settled = true));
    expect(element.src).toMatch(/silence.*\.wav$/);
    expect([element.preload, element.muted]).toEqual(["auto", true]);
    await Promise.resolve();
    expect(settled).toBe(false);

    events.dispatchEvent(new Event(event));
    await warmed;
    expect(calls).toEqual(["remove src", "load"]);
    // A later event finds nothing listening.
    events.dispatchEvent(new Event("loadeddata"));
    expect(calls).toEqual(["remove src", "load"]);
  });
});

import { describe, expect, it, vi } from "vitest";
import { startZonePreview, type PreviewElement } from "./zonePreview";

function fakeElement() {
  const element = {
    currentTime: 7,
    paused: true,
    ended: false,
    play: vi.fn(() => {
      element.paused = false;
      return Promise.resolve();
    }),
    pause: vi.fn(() => {
      element.paused = true;
    }),
  };
  return element satisfies PreviewElement;
}

function setup() {
  const element = fakeElement();
  const frames: Array<() => void> = [];
  const setCurrentTime = vi.fn();
  const cancelFrame = vi.fn();
  const stop = startZonePreview({
    element,
    window: { start: 2, stop: 5 },
    setCurrentTime,
    requestFrame: (callback) => frames.push(callback),
    cancelFrame,
    reportError: vi.fn(),
  });
  const nextFrame = () => frames.shift()?.();
  return { element, frames, setCurrentTime, cancelFrame, stop, nextFrame };
}

describe("a zone preview", () => {
  it("plays from the start and pauses at the stop time, leaving the element and the store there", () => {
    const { element, setCurrentTime, nextFrame, frames } = setup();
    expect(element.currentTime).toBe(2);
    expect(setCurrentTime).toHaveBeenLastCalledWith(2);
    expect(element.play).toHaveBeenCalledOnce();
    element.currentTime = 4.9;
    nextFrame();
    expect(element.pause).not.toHaveBeenCalled();
    element.currentTime = 5.02;
    nextFrame();
    expect(element.pause).toHaveBeenCalledOnce();
    expect(element.currentTime).toBe(5);
    expect(setCurrentTime).toHaveBeenLastCalledWith(5);
    expect(frames).toHaveLength(0);
  });

  it("ends without touching the element once the user has paused it", () => {
    const { element, setCurrentTime, nextFrame, frames } = setup();
    element.paused = true;
    element.currentTime = 3;
    nextFrame();
    expect(frames).toHaveLength(0);
    expect(element.currentTime).toBe(3);
    expect(setCurrentTime).toHaveBeenCalledTimes(1);
  });

  it("stops its frame loop when told, without pausing the media", () => {
    const { element, cancelFrame, stop } = setup();
    stop();
    expect(cancelFrame).toHaveBeenCalledOnce();
    expect(element.pause).not.toHaveBeenCalled();
  });
});

import { describe, expect, it } from "vitest";
import { storeWithMedia } from "../../test/editorFixture";
import { attachPlaybackDriver, type DrivenMedia, type FrameScheduler } from "./playbackDriver";

class FakeMedia extends EventTarget implements DrivenMedia {
  currentSrc = "";
  currentTime = 0;
  muted = false;
  playbackRate = 1;
  paused = true;
  ended = false;
  duration = 20;
  readyState = 0;
}

/** Frames that run only when the test says a frame is displayed. */
function manualFrames() {
  let next = 1;
  const pending = new Map<number, () => void>();
  const frames: FrameScheduler = {
    request: (callback) => {
      pending.set(next, callback);
      return next++;
    },
    cancel: (handle) => void pending.delete(handle),
  };
  const display = () => {
    const callbacks = [...pending.values()];
    pending.clear();
    for (const callback of callbacks) callback();
  };
  return { frames, display, pending };
}

function setup() {
  const editor = storeWithMedia({ duration: 20 });
  const media = new FakeMedia();
  const { frames, display, pending } = manualFrames();
  const detach = attachPlaybackDriver(media, editor, frames);
  return { editor, media, display, pending, detach };
}

describe("the playback driver", () => {
  it("records the duration when the metadata is read", () => {
    const { editor, media } = setup();
    media.duration = 123.4;
    media.dispatchEvent(new Event("loadedmetadata"));
    expect(editor.getState().duration).toBe(123.4);
  });

  it("runs a sync on every frame while playing, jumping a cut added during playback", () => {
    const { editor, media, display, pending } = setup();
    media.paused = false;
    media.dispatchEvent(new Event("playing"));
    expect(editor.getState().isPlaying).toBe(true);

    media.currentTime = 3;
    display();
    expect(editor.getState().currentTime).toBe(3);

    editor.getState().addCutRange(4, 6);
    media.currentTime = 4.02;
    display();
    expect(media.currentTime).toBe(6);
    expect(editor.getState().currentTime).toBe(6);
    expect(pending.size).toBe(1);

    media.paused = true;
    media.dispatchEvent(new Event("pause"));
    expect(editor.getState().isPlaying).toBe(false);
    expect(pending.size).toBe(0);
  });

  it("keeps syncing on every frame while playing when position updates arrive", () => {
    const { editor, media, display, pending } = setup();
    editor.getState().addCutRange(4, 6);
    media.paused = false;
    media.dispatchEvent(new Event("playing"));
    media.currentTime = 3.9;
    media.dispatchEvent(new Event("timeupdate"));
    display();
    expect(pending.size).toBe(1);
    media.currentTime = 4.02;
    display();
    expect(media.currentTime).toBe(6);
  });

  it("answers a position update with one sync on the next frame", () => {
    const { editor, media, display, pending } = setup();
    media.currentTime = 7;
    media.dispatchEvent(new Event("timeupdate"));
    media.dispatchEvent(new Event("timeupdate"));
    expect(pending.size).toBe(1);
    display();
    expect(editor.getState().currentTime).toBe(7);
  });

  it("gives the duration back when a document on the same media replaces the open one", async () => {
    const { editor, media } = setup();
    media.currentSrc = editor.getState().videoUrl!;
    media.readyState = 1;
    media.duration = 42;
    media.dispatchEvent(new Event("loadedmetadata"));
    editor.getState().loadProject({ videoPath: editor.getState().videoPath });
    await Promise.resolve();
    expect(editor.getState().duration).toBe(42);

    editor.getState().loadProject({ videoPath: "/media/other.mp4" });
    await Promise.resolve();
    expect(editor.getState().duration).toBe(0);
  });

  it("stops listening, cancels its frame and resets the rate when detached", () => {
    const { editor, media, pending, detach } = setup();
    media.playbackRate = 2;
    media.dispatchEvent(new Event("timeupdate"));
    detach();
    expect(pending.size).toBe(0);
    expect(media.playbackRate).toBe(1);
    media.paused = false;
    media.dispatchEvent(new Event("playing"));
    expect(editor.getState().isPlaying).toBe(false);
  });
});

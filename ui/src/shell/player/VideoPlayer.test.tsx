import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { renderShell } from "../testing/shellFixture";

afterEach(cleanup);

function setup(duration = 200) {
  const shell = renderShell();
  act(() => {
    shell.services.editor.getState().loadVideo("/media/talk.mp4");
    shell.services.editor.getState().setDuration(duration);
  });
  const video = shell.container.querySelector("video")!;
  // jsdom plays nothing: the position is a plain value here.
  let position = 0;
  Object.defineProperty(video, "currentTime", {
    get: () => position,
    set: (value: number) => (position = value),
    configurable: true,
  });
  const bar = screen.getByRole("progressbar", { name: "Playback position" });
  bar.getBoundingClientRect = () =>
    ({ left: 0, width: 400, right: 400, top: 0, bottom: 6, height: 6 }) as DOMRect;
  return { ...shell, video, bar, position: () => position };
}

describe("the video player", () => {
  it("plays the service's stream of the media in an anonymous cross-origin element", () => {
    const { video } = setup();
    expect(video).toHaveAttribute("crossorigin", "anonymous");
    expect(video.getAttribute("src")).toBe("http://127.0.0.1:8000/file?path=%2Fmedia%2Ftalk.mp4");
  });

  it("seeks to the clicked share of the duration, past a cut there", () => {
    const { services, bar, position } = setup();
    fireEvent.click(bar, { clientX: 100 });
    expect(position()).toBe(50);
    expect(services.editor.getState().currentTime).toBe(50);
    act(() => services.editor.getState().addCutRange(40, 60));
    fireEvent.click(bar, { clientX: 100 });
    expect(position()).toBe(60);
  });

  it("jumps 5 s back and forward within the media", () => {
    const { video, position } = setup();
    video.currentTime = 3;
    fireEvent.click(screen.getByRole("button", { name: "Back 5s" }));
    expect(position()).toBe(0);
    video.currentTime = 198;
    fireEvent.click(screen.getByRole("button", { name: "Forward 5s" }));
    expect(position()).toBe(200);
  });

  it("shows the element's time against the duration, and Play or Pause by the playing state", async () => {
    const { services, video } = setup(3725);
    video.currentTime = 75.9;
    await waitFor(() => expect(screen.getByText("1:15 / 62:05")).toBeInTheDocument());
    expect(screen.getByRole("button", { name: "Play" })).toHaveAttribute("title", "Play");
    act(() => services.editor.getState().setIsPlaying(true));
    expect(screen.getByRole("button", { name: "Pause" })).toHaveAttribute("title", "Pause");
  });

  it("gives the other parts the element while it is shown", () => {
    const { services, video } = setup();
    expect(services.player.element).toBe(video);
    act(() => services.editor.getState().reset());
    expect(services.player.element).toBeNull();
  });
});

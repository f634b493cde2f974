// The media pane of a sound-only recording: the waveform the timeline loaded, drawn large
// in the picture's place, with a click that seeks.

import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { deferred, type Deferred } from "../testing/fakeHostBridge";
import { createShellFixture, renderShell } from "../testing/shellFixture";
import { giveElementsClientHeight } from "../../test/layout";
import { recordingContext, type RecordingContext } from "../../timeline/testing/recordingContext";
import { monoWav } from "../../timeline/testing/wavBytes";

giveElementsClientHeight(200);
const widthDescriptor = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientWidth");
const contexts = new Map<HTMLCanvasElement, RecordingContext>();
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 600 });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    if (!contexts.has(this)) contexts.set(this, recordingContext());
    return contexts.get(this)!.ctx;
  } as never);
});
afterAll(() => {
  if (widthDescriptor) Object.defineProperty(HTMLElement.prototype, "clientWidth", widthDescriptor);
  vi.restoreAllMocks();
});
afterEach(() => {
  cleanup();
  contexts.clear();
});

/** The shell with `path` open (30 s) and a service whose one waveform answer the test gives. */
function setup(path: string) {
  const fixture = createShellFixture();
  const answers: Array<Deferred<Response>> = [];
  fixture.services.fetch = vi.fn(async (input: RequestInfo | URL) => {
    if (!String(input).includes("/audio/waveform")) return new Response(null, { status: 200 });
    const answer = deferred<Response>();
    answers.push(answer);
    return answer.promise;
  }) as typeof fetch;
  const shell = renderShell(fixture);
  act(() => {
    shell.services.editor.getState().loadVideo(path);
    shell.services.editor.getState().setDuration(30);
  });
  const answerWaveform = async () => {
    // 30 s at 100 samples a second: quiet for the first half, loud for the second.
    const values = [...new Array(1500).fill(500), ...new Array(1500).fill(20000)];
    await act(async () => {
      answers[0].resolve(new Response(monoWav(values, 100).slice().buffer as ArrayBuffer));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  };
  return { ...shell, answers, answerWaveform };
}

describe("the media pane of a sound-only recording", () => {
  it("shows the timeline's waveform large instead of an empty picture, fetched once", async () => {
    const { container, answers, answerWaveform } = setup("/media/episode.mp3");
    expect(container.querySelector("video")).not.toBeVisible();
    expect(screen.getByText("Waveform loading...")).toBeInTheDocument();
    await answerWaveform();
    expect(answers).toHaveLength(1);
    expect(screen.queryByText("Waveform loading...")).toBeNull();

    const [waveform] = screen.getByTestId("sound-overview").querySelectorAll("canvas");
    const strokes = contexts.get(waveform)!.of("lineTo");
    // One stroke a pixel column; the loud second half reaches much further than the quiet first.
    const reach = (x: number) => {
      const column = strokes.find((call) => call.args[0] === x + 0.5)!;
      return Math.abs((column.args[1] as number) - 110.5);
    };
    expect(strokes.length).toBeGreaterThan(500);
    expect(reach(450)).toBeGreaterThan(reach(150) * 10);
  });

  it("moves playback to the clicked time", async () => {
    const { services, container, answerWaveform } = setup("/media/episode.mp3");
    await answerWaveform();
    const video = container.querySelector("video")!;
    let position = 0;
    Object.defineProperty(video, "currentTime", {
      get: () => position,
      set: (value: number) => (position = value),
      configurable: true,
    });
    const overview = screen.getByTestId("sound-overview");
    overview.getBoundingClientRect = () =>
      ({ left: 0, width: 600, right: 600, top: 0, bottom: 200, height: 200 }) as DOMRect;
    fireEvent.click(overview, { clientX: 300 });
    expect(position).toBeCloseTo(15);
    expect(services.editor.getState().currentTime).toBeCloseTo(15);
  });

  it("leaves a video's picture as it is", () => {
    const { container } = setup("/media/talk.mp4");
    expect(container.querySelector("video")).toBeVisible();
    expect(screen.queryByTestId("sound-overview")).toBeNull();
  });
});

// The timeline as the shell mounts it, against a fake processing service: its four
// states, the header, and the keys that act on a zone selected with the pointer.

import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { deferred, type Deferred } from "../shell/testing/fakeHostBridge";
import { createShellFixture, openTranscribedMedia, renderShell } from "../shell/testing/shellFixture";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { monoWav } from "./testing/wavBytes";

// The canvas area measures 600 × 121 px: at zoom 1 over 30 s, 20 px per second, band centre 71.
giveElementsClientHeight(121);
const widthDescriptor = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientWidth");
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 600 });
  // jsdom draws nothing; the drawing functions have tests of their own.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterAll(() => {
  if (widthDescriptor) Object.defineProperty(HTMLElement.prototype, "clientWidth", widthDescriptor);
  vi.restoreAllMocks();
});
afterEach(cleanup);

const WAVEFORM_URL = "http://127.0.0.1:8000/audio/waveform?path=%2Fmedia%2Ftalk.mp4";
const thirtySeconds = () =>
  new Response(monoWav(new Array(3000).fill(1000), 100).slice().buffer as ArrayBuffer);

/** The shell with a service whose waveform answers are handed out by the test. */
function setup() {
  const fixture = createShellFixture();
  const answers: Array<Deferred<Response>> = [];
  const requested: string[] = [];
  fixture.services.fetch = vi.fn(async (input: RequestInfo | URL) => {
    const url = String(input);
    if (!url.includes("/audio/waveform")) return new Response(null, { status: 200 });
    requested.push(url);
    const answer = deferred<Response>();
    answers.push(answer);
    return answer.promise;
  }) as typeof fetch;
  const shell = renderShell(fixture);
  const strip = () => within(screen.getByRole("region", { name: "Timeline" }));
  const answer = async (response: Response | Error, index = answers.length - 1) => {
    await act(async () => {
      if (response instanceof Error) answers[index].reject(response);
      else answers[index].resolve(response);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  };
  return { ...shell, strip, answer, requested };
}

describe("the waveform timeline", () => {
  it("asks for media to be loaded when there is none", () => {
    const { strip } = setup();
    expect(strip().getByText("Load a video to see the waveform")).toBeInTheDocument();
    expect(strip().queryByText("Timeline")).not.toBeInTheDocument();
  });

  it("shows the header and a spinner while loading, then the waveform", async () => {
    const { strip, services, answer, requested } = setup();
    act(() => openTranscribedMedia(services, makeWords(["hello", 1, 2]), 30));
    expect(strip().getByText("Loading waveform...")).toBeInTheDocument();
    expect(strip().getByText("Timeline")).toBeInTheDocument();
    expect(requested).toEqual([WAVEFORM_URL]);
    await answer(thirtySeconds());
    expect(strip().queryByText("Loading waveform...")).not.toBeInTheDocument();
    expect(strip().getByLabelText("Waveform")).toBeInTheDocument();
  });

  it("shows a failure with the URL and asks again at once on Retry", async () => {
    const { strip, services, answer, requested } = setup();
    act(() => openTranscribedMedia(services, makeWords(["hello", 1, 2]), 30));
    await answer(new TypeError("Load failed"));
    const text = strip().getByTitle("Highlight this text to copy");
    expect(text).toHaveTextContent(
      `Waveform unavailable — Cannot reach backend at http://127.0.0.1:8000. Start the backend server and reload the project. [URL: ${WAVEFORM_URL}]`,
    );
    expect(strip().queryByLabelText("Waveform")).not.toBeInTheDocument();

    fireEvent.click(strip().getByRole("button", { name: "Retry" }));
    expect(requested).toHaveLength(2);
    expect(strip().getByText("Loading waveform...")).toBeInTheDocument();
    await answer(thirtySeconds());
    expect(strip().getByLabelText("Waveform")).toBeInTheDocument();
  });

  it("keeps the last waveform while the next media loads, and never applies a superseded answer", async () => {
    const { strip, services, answer } = setup();
    act(() => openTranscribedMedia(services, makeWords(["hello", 1, 2]), 30));
    await answer(thirtySeconds());
    act(() => services.editor.getState().loadVideo("/media/second.mp4"));
    expect(strip().getByLabelText("Waveform")).toBeInTheDocument();
    expect(strip().queryByText("Loading waveform...")).not.toBeInTheDocument();

    act(() => services.editor.getState().loadVideo("/media/third.mp4"));
    await answer(new Response("gone", { status: 404, statusText: "Not Found" }));
    await answer(thirtySeconds(), 1);
    expect(strip().getByRole("alert")).toHaveTextContent("HTTP 404: Not Found");
  });

  it("shows the active mode with its value, the marks and the zone toggles", () => {
    const { strip, services } = setup();
    act(() => {
      openTranscribedMedia(services, makeWords(["hello", 1, 2]), 30);
      services.shell.getState().setNewGainFromField("-4.5");
      services.shell.getState().toggleZoneMode("gain");
      services.editor.getState().setMarkInTime(1.5);
      services.editor.getState().setMarkOutTime(12);
    });
    expect(strip().getByText("Gain mode (-4.5 dB)")).toBeInTheDocument();
    expect(strip().getByText("I 1.50s")).toBeInTheDocument();
    expect(strip().getByText("O 12.00s")).toBeInTheDocument();
    act(() => services.shell.getState().toggleZoneMode("speed"));
    expect(strip().getByText("Speed mode (1.25x)")).toBeInTheDocument();
    expect(strip().queryByText(/Gain mode/)).not.toBeInTheDocument();

    const toggle = strip().getByRole("checkbox", { name: "Mute" });
    expect(toggle.closest("label")).toHaveAttribute(
      "title",
      "Toggle mute zones on the timeline — blue overlays show silenced segments",
    );
    expect(toggle).toBeChecked();
    fireEvent.click(toggle);
    expect(toggle).not.toBeChecked();
    expect(strip().getByLabelText("Show adjusted timeline")).not.toBeChecked();
  });
});

describe("keys on a selected zone", () => {
  async function withSelectedCut() {
    const shell = setup();
    // Words 2 … 4 are selected, so the Delete shortcut would cut them if it ran.
    const words = makeWords(["a", 1, 1.5], ["b", 2, 2.5], ["c", 3, 3.5], ["d", 4, 4.5], ["e", 5, 5.5]);
    act(() => {
      openTranscribedMedia(shell.services, words, 30);
      shell.services.editor.getState().addCutRange(10, 20);
      shell.services.editor.getState().setSelectedWordIndices([2, 3, 4]);
    });
    await shell.answer(thirtySeconds());
    const canvas = shell.strip().getByLabelText("Waveform");
    fireEvent.pointerDown(canvas, { clientX: 300, clientY: 71, button: 0 });
    fireEvent.pointerUp(window, { clientX: 300, clientY: 71 });
    return { ...shell, cuts: () => shell.services.editor.getState().cutRanges };
  }

  it("asks before deleting the zone on Delete, and No keeps it without running the cut shortcut", async () => {
    const { cuts } = await withSelectedCut();
    fireEvent.keyDown(window, { key: "Delete" });
    const box = screen.getByRole("dialog", { name: "Delete this zone?" });
    expect(box).toHaveTextContent("Cut zone 10.0s - 20.0s");
    // The open question answers its own keys: Delete does not ask a second time.
    fireEvent.keyDown(window, { key: "Delete" });
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    fireEvent.click(within(box).getByRole("button", { name: "No" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    expect(cuts()).toMatchObject([{ start: 10, end: 20 }]);
  });

  it("removes the zone on Backspace and yes", async () => {
    const { cuts } = await withSelectedCut();
    fireEvent.keyDown(window, { key: "Backspace" });
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(cuts()).toEqual([]));
  });

  it("leaves Backspace in a text field to the field", async () => {
    const { cuts, strip } = await withSelectedCut();
    fireEvent.keyDown(strip().getByLabelText("Show adjusted timeline"), { key: "Backspace" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(cuts()).toHaveLength(1);
  });
});

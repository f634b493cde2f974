import { act, cleanup, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createShellFixture, renderShell } from "./testing/shellFixture";

afterEach(cleanup);

describe("processing view", () => {
  it("names the speech engine while a transcription runs", async () => {
    const engine = { engine: "faster-whisper", languages: null, uses_model_names: true, enable_hint: "" };
    const fixture = createShellFixture();
    fixture.service.routes.set("GET /speech/engine", () => Response.json(engine));
    renderShell(fixture);
    act(() => fixture.services.editor.getState().setTranscribing(true, 20, "Transcribing audio..."));
    expect(
      await screen.findByText("Speech engine: faster-whisper (Whisper models, any language)"),
    ).toBeInTheDocument();
  });

  it("shows how far the run has come, and why a fallback runs; a pulsing bar before that is known", async () => {
    const { services } = renderShell();
    const editor = () => services.editor.getState();
    act(() => editor().setTranscribing(true, null, "Checking base model..."));
    expect(screen.getByRole("progressbar")).not.toHaveAttribute("aria-valuenow");
    expect(await screen.findByText(/^Speech engine:/)).toBeInTheDocument();
    expect(screen.queryByText(/%$/)).not.toBeInTheDocument();

    act(() => {
      editor().setTranscriptionNote(
        "Using the built-in recogniser (pocketsphinx): faster-whisper is not installed",
      );
      editor().setTranscribing(true, 42.7, "Transcribing audio: 42 % · about 1 min 20 s left");
    });
    expect(screen.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "42");
    expect(screen.getByText("42 %")).toBeInTheDocument();
    expect(screen.getByText("Transcribing audio: 42 % · about 1 min 20 s left")).toBeInTheDocument();
    expect(
      screen.getByText("Using the built-in recogniser (pocketsphinx): faster-whisper is not installed"),
    ).toBeInTheDocument();
    // the run's own note replaces the service's general engine line, which would contradict it
    expect(screen.queryByText(/^Speech engine:/)).not.toBeInTheDocument();
  });
});

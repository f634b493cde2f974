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
});

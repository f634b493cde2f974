import { act, cleanup, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { makeWords } from "../../test/words";
import { createShellFixture, openTranscribedMedia, renderShell } from "./shellFixture";

afterEach(cleanup);

describe("the shell fixture's processing service", () => {
  it("answers a window on open media as a running service does, leaving no alert or warning", async () => {
    const fixture = createShellFixture();
    renderShell(fixture);
    act(() => openTranscribedMedia(fixture.services, makeWords(["hello", 0, 1])));
    act(() => fixture.services.editor.getState().setTranscribing(true, 20, "Transcribing audio..."));

    expect(await screen.findByText(/^Speech engine: pocketsphinx/)).toBeInTheDocument();
    const strip = within(screen.getByRole("region", { name: "Timeline" }));
    await waitFor(() => expect(strip.getByLabelText("Waveform")).toBeInTheDocument());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(fixture.diagnostics.lines.filter((line) => line.level !== "info")).toEqual([]);
    expect(fixture.diagnostics.lines.at(-1)?.text).toMatch(/parsed wav ok — duration: 10\.00s/);
  });

  it("passes what it has no route for to the test's own answer, else answers 404", async () => {
    const own = createShellFixture({ fetch: async () => Response.json({ ranges: [] }) });
    const bare = createShellFixture();
    const url = "http://127.0.0.1:8000/audio/detect-silence";
    expect(await (await own.services.fetch(url, { method: "POST", body: "{}" })).json()).toEqual({
      ranges: [],
    });
    expect((await bare.services.fetch(url, { method: "POST", body: "{}" })).status).toBe(404);
  });
});

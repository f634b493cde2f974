import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../core/editorStore";
import { createMemorySettings } from "../core/store/settingsStore";
import { App } from "../shell/App";
import { createShellServices } from "../shell/shellServices";
import { createFakeHostBridge } from "../shell/testing/fakeHostBridge";
import { openTranscribedMedia, recordDiagnostics } from "../shell/testing/shellFixture";
import { giveElementsClientHeight } from "../test/layout";
import { makeWords } from "../test/words";
import { AI_SETTINGS_KEY } from "./aiSettings";
import { PROTECTED_PREFIX } from "./protectedValues";
import { createFakeService, json } from "../shell/testing/fakeProcessingService";
import { SIDE_PANELS } from "../shell/sidePanels";

giveElementsClientHeight(600);

const WORDS = makeWords(
  ["So", 0.0, 0.3],
  ["um", 0.4, 0.7],
  ["I", 0.8, 0.9],
  ["think", 1.0, 1.3],
  ["uh", 1.4, 1.6],
  ["we", 1.7, 1.9],
  ["like", 2.0, 2.3],
  ["go", 2.4, 2.7],
);
const FILLERS = [
  { index: 1, word: "um", reason: "Filler sound" },
  { index: 4, word: "uh", reason: "Filler sound" },
  { index: 6, word: "like", reason: "Verbal padding" },
];

function setup() {
  const service = createFakeService({
    "GET /health": () => json({ status: "ok" }),
    "GET /ai/ollama-models": () => json({ models: ["llama3:latest", "mistral"] }),
    "POST /ai/filler-removal": () => json({ fillerWords: FILLERS }),
  });
  const settings = createMemorySettings();
  const bridge = createFakeHostBridge();
  const services = createShellServices({
    editor: createEditorStore({ settings }),
    bridge,
    settings,
    windowStorage: createMemorySettings(),
    fetch: service.fetch,
    diagnostics: recordDiagnostics(),
    reload: vi.fn(),
    panels: SIDE_PANELS,
  });
  render(<App services={services} />);
  act(() => {
    openTranscribedMedia(services, WORDS, 10);
    services.shell.getState().openPanel("ai");
  });
  const panel = () => within(screen.getByRole("complementary", { name: "AI Tools" }));
  return { service, settings, bridge, services, panel, editor: () => services.editor.getState() };
}

const flagged = () =>
  [...document.querySelectorAll(".word--flagged")].map((box) =>
    Number((box as HTMLElement).dataset.wordIndex),
  );

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the filler-word tab", () => {
  async function detected() {
    const context = setup();
    fireEvent.click(context.panel().getByRole("button", { name: "Detect Filler Words" }));
    await context.panel().findByText("Found 3 filler words");
    return context;
  }

  it("lists the detected words, marks them in the transcript and seeks to one on a click", async () => {
    const { panel, editor } = await detected();
    const rows = within(panel().getByRole("list", { name: "Detected filler words" })).getAllByRole(
      "listitem",
    );
    expect(rows.map((row) => row.textContent)).toEqual([
      '"um"— Filler sound',
      '"uh"— Filler sound',
      '"like"— Verbal padding',
    ]);
    expect(flagged()).toEqual([1, 4, 6]);
    fireEvent.click(within(rows[2]).getByTitle("Go to this word"));
    expect(editor().currentTime).toBe(2.0);
  });

  it("cuts or keeps one word at a time, and the marks follow the list", async () => {
    const { panel, editor } = await detected();
    fireEvent.click(panel().getByRole("button", { name: 'Cut "uh"' }));
    expect(editor().cutRanges).toMatchObject([{ start: 1.4, end: 1.6 }]);
    fireEvent.click(panel().getByRole("button", { name: 'Keep "um"' }));
    expect(editor().cutRanges).toHaveLength(1);
    expect(panel().getByText("Found 1 filler words")).toBeTruthy();
    expect(flagged()).toEqual([6]);

    fireEvent.click(panel().getByRole("button", { name: "Apply All" }));
    expect(editor().cutRanges).toHaveLength(2);
    expect(panel().queryByRole("list", { name: "Detected filler words" })).toBeNull();
    act(() => editor().undo());
    expect(editor().cutRanges).toMatchObject([{ start: 1.4, end: 1.6 }]);
  });

  it("takes the marks away when the list closes or the panel does", async () => {
    const { panel, services } = await detected();
    fireEvent.click(panel().getByRole("tab", { name: "Create Clips" }));
    expect(flagged()).toEqual([]);
    fireEvent.click(panel().getByRole("tab", { name: "Filler Words" }));
    expect(flagged()).toEqual([1, 4, 6]);
    act(() => services.shell.getState().closePanel());
    expect(flagged()).toEqual([]);
  });

  it("shows the failure with Retry, which asks again", async () => {
    const { panel, service } = setup();
    service.unreachable = true;
    fireEvent.click(panel().getByRole("button", { name: "Detect Filler Words" }));
    expect((await panel().findByRole("alert")).textContent).toContain("Could not connect to the server.");
    service.unreachable = false;
    service.routes.set("POST /ai/filler-removal", () => json({ fillerWords: [] }));
    fireEvent.click(panel().getByRole("button", { name: "Retry" }));
    await panel().findByText("No filler words detected.");
    expect(panel().queryByRole("alert")).toBeNull();
    expect(panel().queryByRole("button", { name: "Apply All" })).toBeNull();
  });

  it("says what to do when Ollama is not running, and forgets it on another tab or provider", async () => {
    const { panel, service, services } = setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    act(() => services.aiSettings.getState().setDefaultProvider("ollama"));
    service.routes.set("POST /ai/filler-removal", () =>
      json(
        { error: "HTTPConnectionPool(host='localhost', port=11434): [Errno 111] Connection refused" },
        500,
      ),
    );
    const detect = async () => {
      fireEvent.click(panel().getByRole("tab", { name: "Filler Words" }));
      fireEvent.click(panel().getByRole("button", { name: "Detect Filler Words" }));
      return (await panel().findByRole("alert")).textContent;
    };
    expect(await detect()).toContain(
      "Ollama is not running at http://localhost:11434. Start Ollama, or choose another provider and add its key in Settings.",
    );
    fireEvent.click(panel().getByRole("tab", { name: "Create Clips" }));
    expect(panel().queryByRole("alert")).toBeNull();
    await detect();
    act(() => services.aiSettings.getState().setDefaultProvider("openai"));
    expect(panel().queryByRole("alert")).toBeNull();
    vi.restoreAllMocks();
  });

  it("disables the buttons of all tabs while a request runs", async () => {
    const { panel, services } = setup();
    act(() => services.aiSettings.getState().setProcessing(true, "Detecting filler words..."));
    expect(panel().getByRole("button", { name: "Detecting filler words..." })).toHaveProperty(
      "disabled",
      true,
    );
    fireEvent.click(panel().getByRole("tab", { name: "Reprocess" }));
    expect(panel().getByRole("button", { name: "Reprocess Transcript" })).toHaveProperty("disabled", true);
  });
});

describe("the built-in provider", () => {
  it("works with nothing set up: says what it does, finds fillers and clips, and Apply All cuts them", async () => {
    const { panel, service, editor } = setup();
    service.routes.set("POST /ai/filler-removal", () =>
      json({
        fillerWords: [
          { index: 1, word: "um", reason: "Hesitation" },
          { index: 4, word: "uh", reason: "Hesitation" },
        ],
      }),
    );
    service.routes.set("POST /ai/create-clip", () =>
      json({ clips: [{ title: "So I think", startTime: 0, endTime: 24.4, reason: "A whole thought" }] }),
    );
    service.routes.set("GET /ai/builtin-model", () =>
      json({ name: "SmolLM2-1.7B-Instruct", ready: true, sizeBytes: 5.2e9 }),
    );
    expect(panel().getByText("Built-in (offline)")).toBeTruthy();
    fireEvent.click(panel().getByRole("button", { name: /Provider/ }));
    await panel().findByText("Model in use: SmolLM2-1.7B-Instruct · 4.8 GB on disk");
    expect(panel().getByRole("button", { name: "Built-in (offline)" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    expect(panel().getByText(/Runs on this computer: finds hesitations, repeats/)).toBeTruthy();

    fireEvent.click(panel().getByRole("button", { name: "Detect Filler Words" }));
    await panel().findByText("Found 2 filler words");
    expect(service.requests.find((r) => r.path === "/ai/filler-removal")?.body?.provider).toBe("builtin");
    expect(panel().getAllByText(/— Hesitation/)).toHaveLength(2);
    fireEvent.click(panel().getByRole("button", { name: "Apply All" }));
    expect(editor().cutRanges).toMatchObject([
      { start: 1.4, end: 1.6 },
      { start: 0.4, end: 0.7 },
    ]);

    fireEvent.click(panel().getByRole("tab", { name: "Create Clips" }));
    fireEvent.click(panel().getByRole("button", { name: "Find Best Clips" }));
    await panel().findByText("So I think");
    expect(panel().getByText("24s")).toBeTruthy();
  });
});

describe("the reprocess tab", () => {
  it("asks the shell to reprocess with the model chosen here, saying whether the engine uses it", async () => {
    const { panel, services } = setup();
    const requestReprocess = vi.spyOn(services.flows, "requestReprocess");
    fireEvent.click(panel().getByRole("tab", { name: "Reprocess" }));
    expect(await panel().findByText(/the chosen model is not used/)).toBeInTheDocument();
    const model = panel().getByRole("combobox", { name: "Whisper Model" });
    expect(
      within(model)
        .getAllByRole("option")
        .map((option) => option.getAttribute("value")),
    ).toEqual(["tiny", "base", "small", "medium", "large-v3"]);
    fireEvent.change(model, { target: { value: "large-v3" } });
    expect(model).toHaveAttribute("title", "large-v3 — ~2.9 GB · best accuracy, slowest");
    fireEvent.change(model, { target: { value: "small" } });
    fireEvent.click(panel().getByRole("button", { name: "Reprocess Transcript" }));
    expect(services.shell.getState().chosenModel).toBe("small");
    expect(requestReprocess).toHaveBeenCalledTimes(1);
  });
});

describe("the provider settings", () => {
  it("offers the Ollama models as a choice and keeps a typed key protected", async () => {
    const { panel, settings, service } = setup();
    fireEvent.click(panel().getByRole("button", { name: /Provider/ }));
    const model = await panel().findByRole("combobox", { name: "Ollama Model" });
    expect(
      within(model)
        .getAllByRole("option")
        .map((option) => option.textContent),
    ).toEqual(["llama3", "llama3:latest", "mistral"]);
    fireEvent.change(model, { target: { value: "mistral" } });
    fireEvent.click(panel().getByRole("button", { name: "OpenAI" }));
    fireEvent.change(panel().getByLabelText("OpenAI API Key"), { target: { value: "sk-panel-123" } });
    await waitFor(() =>
      expect(settings.getItem(`${PROTECTED_PREFIX}openai_apiKey`)).toBe("enc:sk-panel-123"),
    );
    expect(settings.getItem(AI_SETTINGS_KEY)).not.toContain("sk-panel-123");
    expect(panel().getByRole("button", { name: "OpenAI" }).getAttribute("aria-pressed")).toBe("true");

    // No list from the service: the model is free text again.
    service.routes.set("GET /ai/ollama-models", () => json({ detail: "down" }, 502));
    service.unreachable = true;
    fireEvent.click(panel().getByRole("button", { name: "Refresh available Ollama models" }));
    expect(await panel().findByRole("textbox", { name: "Ollama Model" })).toHaveProperty("value", "mistral");
  });
});

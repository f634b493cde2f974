// Builds the shell with fakes: a fresh editor store, a fake host bridge, settings in
// memory, a processing service that answers as a running one does and diagnostic lines
// kept instead of printed.

import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import type { Word } from "../../core/documentTypes";
import { createEditorStore, type EditorStore } from "../../core/editorStore";
import { createMemorySettings } from "../../core/store/settingsStore";
import { App } from "../App";
import type { PanelComponents } from "../panelRegistry";
import { ShellProvider } from "../ShellContext";
import { createShellServices, type ShellServices } from "../shellServices";
import { createFakeHostBridge, type FakeHostBridge } from "./fakeHostBridge";
import { createFakeService, json, type FakeService } from "./fakeProcessingService";

export interface ShellFixture {
  services: ShellServices;
  bridge: FakeHostBridge;
  /** The processing service: add or replace routes, read the requests. */
  service: FakeService;
  /** Whether the fake processing service answers /health as healthy. */
  health: { ok: boolean };
  /** The diagnostic lines the window wrote, by level. */
  diagnostics: RecordedDiagnostics;
  reload: ReturnType<typeof vi.fn>;
  /** What File › Quit asks of the window once the guard lets it. */
  closeWindow: ReturnType<typeof vi.fn>;
  clock: { time: Date };
}

export interface ShellFixtureOptions {
  settings?: Record<string, string>;
  windowStorage?: Record<string, string>;
  /** A store to use instead of a fresh one (made with the fixture's settings and clock). */
  editor?: EditorStore;
  /**
   * Answers the processing-service requests that the fake service has no route for (a 404
   * by default); /health, the waveform and the speech engine are the service's own.
   */
  fetch?: typeof fetch;
  /** The side panels the window offers; none by default (placeholders). */
  panels?: PanelComponents;
}

export interface RecordedDiagnostics extends Pick<Console, "info" | "warn" | "error"> {
  lines: Array<{ level: "info" | "warn" | "error"; text: string }>;
}

/** Keeps each line's first argument; the timeline's request lines carry their meaning there. */
export function recordDiagnostics(): RecordedDiagnostics {
  const lines: RecordedDiagnostics["lines"] = [];
  const keep = (level: "info" | "warn" | "error") => (first: unknown) =>
    void lines.push({ level, text: String(first) });
  return { lines, info: keep("info"), warn: keep("warn"), error: keep("error") };
}

export function createShellFixture(options: ShellFixtureOptions = {}): ShellFixture {
  const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
  const bridge = createFakeHostBridge();
  const health = { ok: true };
  const service = createFakeService(
    { "GET /health": () => (health.ok ? json({ status: "ok" }) : json({ detail: "starting" }, 503)) },
    { fallback: options.fetch },
  );
  const diagnostics = recordDiagnostics();
  const reload = vi.fn();
  const closeWindow = vi.fn();
  const settings = createMemorySettings(options.settings);
  const services = createShellServices({
    editor: options.editor ?? createEditorStore({ settings, now: () => clock.time }),
    bridge,
    settings,
    windowStorage: createMemorySettings(options.windowStorage),
    fetch: service.fetch,
    diagnostics,
    now: () => clock.time,
    reload,
    closeWindow,
    panels: options.panels,
  });
  return { services, bridge, service, health, diagnostics, reload, closeWindow, clock };
}

/** Renders views of the shell (not the whole window) with the services they read. */
export function renderWithServices(services: ShellServices, ui: ReactNode) {
  return render(<ShellProvider value={services}>{ui}</ShellProvider>);
}

export function renderShell(fixture: ShellFixture = createShellFixture()) {
  const view = render(<App services={fixture.services} />);
  return { ...fixture, ...view };
}

/** Opens media with a transcript and a known duration, directly on the store. */
export function openTranscribedMedia(services: ShellServices, words: Word[], duration = 10) {
  const editor = services.editor.getState();
  editor.loadVideo("/media/talk.mp4");
  editor.setTranscription({
    words,
    segments: [{ id: 0, start: words[0].start, end: words[words.length - 1].end, text: "", words }],
    language: "en",
  });
  services.editor.getState().setDuration(duration);
}

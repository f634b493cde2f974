// Builds the shell with fakes: a fresh editor store, a fake host bridge, settings in
// memory and a health check that answers as told.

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

export interface ShellFixture {
  services: ShellServices;
  bridge: FakeHostBridge;
  /** Whether the fake processing service answers /health. */
  health: { ok: boolean };
  reload: ReturnType<typeof vi.fn>;
  clock: { time: Date };
}

export interface ShellFixtureOptions {
  settings?: Record<string, string>;
  windowStorage?: Record<string, string>;
  /** A store to use instead of a fresh one (made with the fixture's settings and clock). */
  editor?: EditorStore;
  /** The HTTP client for the processing service; by default one whose /health answers as told. */
  fetch?: typeof fetch;
  /** The side panels the window offers; none by default (placeholders). */
  panels?: PanelComponents;
}

export function createShellFixture(options: ShellFixtureOptions = {}): ShellFixture {
  const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
  const bridge = createFakeHostBridge();
  const health = { ok: true };
  const reload = vi.fn();
  const settings = createMemorySettings(options.settings);
  const services = createShellServices({
    editor: options.editor ?? createEditorStore({ settings, now: () => clock.time }),
    bridge,
    settings,
    windowStorage: createMemorySettings(options.windowStorage),
    // Waveform requests stay unanswered (the timeline shows its loading state); its own
    // tests play the service's answers.
    fetch:
      options.fetch ??
      vi.fn((input: RequestInfo | URL) =>
        String(input).includes("/audio/waveform")
          ? new Promise<Response>(() => {})
          : Promise.resolve(new Response(null, { status: health.ok ? 200 : 503 })),
      ),
    now: () => clock.time,
    reload,
    panels: options.panels,
  });
  return { services, bridge, health, reload, clock };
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

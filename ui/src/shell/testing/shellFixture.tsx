// Builds the shell with fakes: a fresh editor store, a fake host bridge, settings in
// memory and a health check that answers as told.

import { render } from "@testing-library/react";
import { vi } from "vitest";
import type { Word } from "../../core/documentTypes";
import { createEditorStore } from "../../core/editorStore";
import { createMemorySettings } from "../../core/store/settingsStore";
import { App } from "../App";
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

export function createShellFixture(
  options: { settings?: Record<string, string>; windowStorage?: Record<string, string> } = {},
): ShellFixture {
  const clock = { time: new Date("2024-05-01T10:00:00.000Z") };
  const bridge = createFakeHostBridge();
  const health = { ok: true };
  const reload = vi.fn();
  const settings = createMemorySettings(options.settings);
  const services = createShellServices({
    editor: createEditorStore({ settings, now: () => clock.time }),
    bridge,
    settings,
    windowStorage: createMemorySettings(options.windowStorage),
    // Waveform requests stay unanswered (the timeline shows its loading state); its own
    // tests play the service's answers.
    fetch: vi.fn((input: RequestInfo | URL) =>
      String(input).includes("/audio/waveform")
        ? new Promise<Response>(() => {})
        : Promise.resolve(new Response(null, { status: health.ok ? 200 : 503 })),
    ),
    now: () => clock.time,
    reload,
  });
  return { services, bridge, health, reload, clock };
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

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../core/editorStore";
import { createMemorySettings } from "../core/store/settingsStore";
import { HEALTH_CHECK_INTERVAL_MS, startHealthCheck } from "./healthCheck";

describe("the processing service health check", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    const editor = createEditorStore({ settings: createMemorySettings() });
    const service = { up: true, status: 200 };
    const fetch = vi.fn(async (url: string | URL | Request) => {
      if (!service.up) throw new TypeError("Load failed");
      return new Response(null, { status: String(url).endsWith("/health") ? service.status : 404 });
    });
    const states: boolean[] = [];
    const stop = startHealthCheck({
      editor,
      fetch: fetch as typeof globalThis.fetch,
      setDisconnected: (disconnected) => states.push(disconnected),
    });
    return { editor, service, fetch, states, stop };
  }

  it("checks at once and every 30 seconds; the bar shows within 30 s and goes at the next success", async () => {
    const { service, fetch, states, stop } = setup();
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledWith("http://127.0.0.1:8000/health");
    expect(states).toEqual([false]);

    service.up = false;
    await vi.advanceTimersByTimeAsync(HEALTH_CHECK_INTERVAL_MS);
    expect(states.at(-1)).toBe(true);
    service.up = true;
    await vi.advanceTimersByTimeAsync(HEALTH_CHECK_INTERVAL_MS);
    expect(states.at(-1)).toBe(false);
    stop();
    await vi.advanceTimersByTimeAsync(HEALTH_CHECK_INTERVAL_MS * 2);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it("checks again at once when the media or the service's address changes", async () => {
    const { editor, fetch, stop } = setup();
    await vi.advanceTimersByTimeAsync(0);
    editor.getState().loadVideo("/media/talk.mp4");
    editor.getState().setBackendUrl("http://localhost:8000");
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch.mock.calls.map(([url]) => url)).toEqual([
      "http://127.0.0.1:8000/health",
      "http://127.0.0.1:8000/health",
      "http://localhost:8000/health",
    ]);
    stop();
  });

  it("counts a non-success status as disconnected", async () => {
    const { service, states, stop } = setup();
    service.status = 500;
    await vi.advanceTimersByTimeAsync(HEALTH_CHECK_INTERVAL_MS);
    expect(states).toEqual([false, true]);
    stop();
  });
});

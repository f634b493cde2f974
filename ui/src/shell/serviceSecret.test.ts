import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../core/editorStore";
import { BACKEND_URL } from "../core/hostBridge";
import { createMemorySettings } from "../core/store/settingsStore";
import { createShellServices } from "./shellServices";
import { startShell } from "./startShell";
import { createFakeHostBridge, deferred } from "./testing/fakeHostBridge";

const SECRET = "0123456789abcdef0123456789abcdef";
let stop = () => {};
afterEach(() => stop());

function startWindow() {
  const bridge = createFakeHostBridge();
  const answer = deferred<string>();
  bridge.getServiceSecret.mockImplementation(() => answer.promise);
  const fetch = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => new Response(null));
  const settings = createMemorySettings();
  const services = createShellServices({
    editor: createEditorStore({ settings }),
    bridge,
    settings,
    windowStorage: createMemorySettings({ "quillora:lastMediaPath": "/media/talk.mp4" }),
    fetch,
  });
  stop = startShell(services, new EventTarget() as Window);
  return { services, bridge, answer, fetch };
}

describe("the processing service's secret in the window", () => {
  it("comes from the host before the last media reopens, and reaches its URL and every request", async () => {
    const { services, answer, fetch } = startWindow();
    await Promise.resolve();
    expect(services.editor.getState().videoPath).toBeNull();
    answer.resolve(SECRET);
    await vi.waitFor(() => expect(services.editor.getState().videoPath).toBe("/media/talk.mp4"));
    expect(services.editor.getState().videoUrl).toBe(
      `${BACKEND_URL}/file?path=%2Fmedia%2Ftalk.mp4&secret=${SECRET}`,
    );
    await services.fetch(`${BACKEND_URL}/audio/waveform?path=%2Fmedia%2Ftalk.mp4`);
    expect(new Headers(fetch.mock.calls.at(-1)?.[1]?.headers).get("X-Quillora-Secret")).toBe(SECRET);
  });

  it("grants the reopened media to the service before it loads, and again when the service comes back", async () => {
    const { services, bridge, answer, fetch } = startWindow();
    let up = false;
    fetch.mockImplementation(async (input) => {
      if (String(input).endsWith("/health") && !up) throw new TypeError("Load failed");
      return new Response(null);
    });
    bridge.grantServicePaths.mockImplementation(async () => {
      expect(services.editor.getState().videoPath).toBeNull();
    });
    answer.resolve(SECRET);
    await vi.waitFor(() => expect(services.editor.getState().videoPath).toBe("/media/talk.mp4"));
    expect(bridge.grantServicePaths).toHaveBeenCalledWith("open", ["/media/talk.mp4"]);
    await vi.waitFor(() => expect(services.shell.getState().disconnected).toBe(true));
    bridge.grantServicePaths.mockClear();
    bridge.grantServicePaths.mockImplementation(async () => {});
    up = true;
    services.editor.getState().loadVideo("/media/other.mp4");
    await vi.waitFor(() => expect(services.shell.getState().disconnected).toBe(false));
    expect(bridge.grantServicePaths).toHaveBeenCalledWith("open", ["/media/other.mp4"]);
  });

  it("reopens the media anyway when the host has none, and logs why", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { services, bridge, answer } = startWindow();
    answer.reject(new Error("Service secret is not set"));
    await vi.waitFor(() => expect(services.editor.getState().videoPath).toBe("/media/talk.mp4"));
    await vi.waitFor(() => expect(bridge.logError).toHaveBeenCalled());
    expect(bridge.logError.mock.calls[0][0]).toContain("Service secret is not set");
    consoleError.mockRestore();
  });
});

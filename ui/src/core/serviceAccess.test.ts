import { describe, expect, it, vi } from "vitest";
import { createEditorStore } from "./editorStore";
import { BACKEND_URL } from "./hostBridge";
import { serviceMediaUrl, withServiceSecret } from "./serviceAccess";
import { createMemorySettings } from "./store/settingsStore";

const SECRET = "5ec12e7";

function fetchWith(serviceSecret: string) {
  const inner = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => new Response("{}"));
  const wrapped = withServiceSecret(inner as typeof fetch, () => ({
    backendUrl: BACKEND_URL,
    serviceSecret,
  }));
  const sentSecret = () => new Headers(inner.mock.calls.at(-1)?.[1]?.headers).get("X-Quillora-Secret");
  return { inner, wrapped, sentSecret };
}

describe("the service's secret on fetches", () => {
  it.each([
    ["a POST to the service", `${BACKEND_URL}/audio/detect-silence`, SECRET],
    ["a URL object", new URL(`${BACKEND_URL}/file?path=%2Fa.mp4`), SECRET],
    ["a Request", new Request(`${BACKEND_URL}/export`), SECRET],
    ["the base URL with a query", `${BACKEND_URL}?x=1`, SECRET],
    ["another port", "http://127.0.0.1:80001/file", null],
    ["a host that only starts alike", "http://127.0.0.1:8000.evil.example/file", null],
    ["Ollama", "http://localhost:11434/api/tags", null],
    ["a page asset", "quillora://app/index.html", null],
  ])("%s gets it: %s", async (_case, input, expected) => {
    const { wrapped, sentSecret } = fetchWith(SECRET);
    await wrapped(input, { method: "POST" });
    expect(sentSecret()).toBe(expected);
  });

  it("keeps the caller's headers and options, and a Request's own headers", async () => {
    const { inner, wrapped, sentSecret } = fetchWith(SECRET);
    const signal = new AbortController().signal;
    await wrapped(`${BACKEND_URL}/x`, {
      method: "POST",
      body: "{}",
      signal,
      headers: { "Content-Type": "application/json" },
    });
    const init = inner.mock.calls[0][1] as RequestInit;
    expect([init.method, init.body, init.signal]).toEqual(["POST", "{}", signal]);
    expect(new Headers(init.headers).get("Content-Type")).toBe("application/json");
    expect(sentSecret()).toBe(SECRET);
    await wrapped(new Request(`${BACKEND_URL}/x`, { headers: { Range: "bytes=0-1" } }));
    expect(new Headers(inner.mock.calls[1][1]?.headers).get("Range")).toBe("bytes=0-1");
  });

  it("passes the call through untouched while no secret is known", async () => {
    const { inner, wrapped } = fetchWith("");
    const init = { method: "GET" };
    await wrapped(`${BACKEND_URL}/health`, init);
    expect(inner).toHaveBeenCalledWith(`${BACKEND_URL}/health`, init);
  });
});

describe("the service's secret on media URLs", () => {
  it("ends the URL in the encoded secret, after the caller's encoded values", () => {
    const location = { backendUrl: BACKEND_URL, serviceSecret: "a+b/c" };
    expect(serviceMediaUrl(location, "/audio/waveform", { path: "/m/a b&c.wav" })).toBe(
      `${BACKEND_URL}/audio/waveform?path=%2Fm%2Fa%20b%26c.wav&secret=a%2Bb%2Fc`,
    );
    expect(serviceMediaUrl({ ...location, serviceSecret: "" }, "/file", { path: "/a" })).toBe(
      `${BACKEND_URL}/file?path=%2Fa`,
    );
  });

  it("lasts the launch: the media URL carries it through New Project, Open File and Load Project", () => {
    const store = createEditorStore({ settings: createMemorySettings() });
    store.getState().setServiceSecret(SECRET);
    store.getState().loadVideo("/m/a.mp4");
    expect(store.getState().videoUrl).toBe(`${BACKEND_URL}/file?path=%2Fm%2Fa.mp4&secret=${SECRET}`);
    store.getState().reset();
    store.getState().loadProject({ videoPath: "/m/b.mp4" });
    expect(store.getState().videoUrl).toBe(`${BACKEND_URL}/file?path=%2Fm%2Fb.mp4&secret=${SECRET}`);
    store.getState().loadVideo("/m/c.mp4");
    expect(store.getState().serviceSecret).toBe(SECRET);
  });

  it("never writes it into the project file", () => {
    const store = createEditorStore({ settings: createMemorySettings() });
    store.getState().setServiceSecret(SECRET);
    store.getState().loadVideo("/m/a.mp4");
    expect(JSON.stringify(store.getState().saveProject())).not.toContain(SECRET);
  });
});

// A processing service for tests, as a fetch: each "METHOD /path" answers through its
// route, every request is recorded with its parsed JSON body, and `unreachable` makes
// every call fail as a refused connection does.
//
// Out of the box it answers what every window asks of a running service: /health is
// healthy, the waveform is a short quiet recording and the speech engine is the built-in
// one. A whole-window test then shows neither the timeline's error nor a console warning
// unless it asks for one. What has no route goes to `fallback`, by default a 404.

import { vi } from "vitest";
import { monoWav } from "../../timeline/testing/wavBytes";

export interface ServiceRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  body: Record<string, unknown> | null;
}

export type Handler = (request: ServiceRequest) => Response | Promise<Response>;

export interface FakeService {
  fetch: typeof fetch;
  requests: ServiceRequest[];
  routes: Map<string, Handler>;
  unreachable: boolean;
}

export const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

const notFound = () => json({ detail: "Not Found" }, 404);

/** What the service answers on /speech/engine when faster-whisper is not installed. */
const BUILT_IN_SPEECH_ENGINE = {
  engine: "pocketsphinx",
  languages: ["en"],
  uses_model_names: false,
  enable_hint: "To use Whisper models and other languages, install faster-whisper.",
};

const QUIET_RECORDING_SECONDS = 10;
const QUIET_RECORDING_RATE = 100;

/** A mono 16-bit WAV of a faint tone, as /audio/waveform renders one. */
function quietRecording(): Response {
  const samples = Array.from({ length: QUIET_RECORDING_SECONDS * QUIET_RECORDING_RATE }, (_, i) =>
    Math.round(600 * Math.sin(i / 4)),
  );
  const bytes = monoWav(samples, QUIET_RECORDING_RATE);
  return new Response(bytes.slice().buffer as ArrayBuffer, { headers: { "Content-Type": "audio/wav" } });
}

const WINDOW_ROUTES: Record<string, Handler> = {
  "GET /health": () => json({ status: "ok" }),
  "GET /audio/waveform": quietRecording,
  "GET /speech/engine": () => json(BUILT_IN_SPEECH_ENGINE),
};

export interface FakeServiceOptions {
  /** Answers the requests that no route takes; a 404 "Not Found" by default. */
  fallback?: typeof fetch;
}

/** `routes` are added to, and replace, the window's routes above. */
export function createFakeService(
  routes: Record<string, Handler> = {},
  { fallback }: FakeServiceOptions = {},
): FakeService {
  const service: FakeService = {
    requests: [],
    routes: new Map(Object.entries({ ...WINDOW_ROUTES, ...routes })),
    unreachable: false,
    fetch: vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      if (service.unreachable) throw new TypeError("Could not connect to the server.");
      const url = new URL(String(input));
      const method = init?.method ?? "GET";
      const request: ServiceRequest = {
        method,
        path: url.pathname,
        query: url.searchParams,
        body: typeof init?.body === "string" ? JSON.parse(init.body) : null,
      };
      service.requests.push(request);
      const handler = service.routes.get(`${method} ${url.pathname}`);
      if (handler) return handler(request);
      return fallback ? fallback(input, init) : notFound();
    }) as typeof fetch,
  };
  return service;
}

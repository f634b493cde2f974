// A processing service for tests, as a fetch: each "METHOD /path" answers through its
// handler, every request is recorded with its parsed JSON body, and `unreachable` makes
// every call fail as a refused connection does.

import { vi } from "vitest";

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

export function createFakeService(routes: Record<string, Handler> = {}): FakeService {
  const service: FakeService = {
    requests: [],
    routes: new Map(Object.entries(routes)),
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
      return handler ? handler(request) : json({ detail: "Not Found" }, 404);
    }) as typeof fetch,
  };
  return service;
}

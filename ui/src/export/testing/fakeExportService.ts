// The processing service's export endpoints for tests: each POST /export and
// /export/timeline waits until the test answers it (or the caller aborts it), and
// /export/progress reports what the test sets. POST /export/captions answers at once with
// what `captionsText` makes of the request (by default, a note of the format and the words).

import { vi } from "vitest";
import { deferred, type Deferred } from "../../shell/testing/fakeHostBridge";
import type { ExportProgressReport } from "../exportService";
import type { CaptionsRequest, ExportRequest, TimelineRequest } from "../rules/exportRequest";

export interface PendingRequest<Body> {
  body: Body;
  signal: AbortSignal | undefined;
  answer: Deferred<Response>;
}

export interface FakeExportService {
  fetch: typeof fetch;
  exports: PendingRequest<ExportRequest>[];
  timelines: PendingRequest<TimelineRequest>[];
  captions: CaptionsRequest[];
  captionsText: (request: CaptionsRequest) => string;
  progress: ExportProgressReport;
}

export const jsonResponse = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

export function createFakeExportService(): FakeExportService {
  const pending = <Body>(queue: PendingRequest<Body>[], init: RequestInit | undefined) => {
    const answer = deferred<Response>();
    init?.signal?.addEventListener("abort", () =>
      answer.reject(new DOMException("The operation was aborted.", "AbortError")),
    );
    queue.push({ body: JSON.parse(String(init?.body)), signal: init?.signal ?? undefined, answer });
    return answer.promise;
  };
  const service: FakeExportService = {
    exports: [],
    timelines: [],
    captions: [],
    captionsText: (request) =>
      `${request.captions_format}: ${request.words
        .filter((_, i) => !request.deleted_indices.includes(i))
        .map((w) => w.word)
        .join(" ")}`,
    progress: { running: false, percent: 0, stage: "idle" },
    fetch: vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input);
      if (url.endsWith("/export/progress")) return jsonResponse(service.progress);
      if (url.endsWith("/export/timeline")) return pending(service.timelines, init);
      if (url.endsWith("/export/captions")) {
        const request = JSON.parse(String(init?.body)) as CaptionsRequest;
        service.captions.push(request);
        return jsonResponse({ text: service.captionsText(request) });
      }
      if (url.endsWith("/export")) return pending(service.exports, init);
      return new Response(null, { status: 200 });
    }) as typeof fetch,
  };
  return service;
}

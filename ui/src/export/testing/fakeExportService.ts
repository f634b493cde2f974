// The processing service's export endpoints for tests: each POST /export waits until the
// test answers it (or the caller aborts it), and /export/progress reports what the test sets.

import { vi } from "vitest";
import { deferred, type Deferred } from "../../shell/testing/fakeHostBridge";
import type { ExportProgressReport } from "../exportService";
import type { ExportRequest } from "../rules/exportRequest";

export interface PendingExport {
  body: ExportRequest;
  signal: AbortSignal | undefined;
  answer: Deferred<Response>;
}

export interface FakeExportService {
  fetch: typeof fetch;
  exports: PendingExport[];
  progress: ExportProgressReport;
}

export const jsonResponse = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

export function createFakeExportService(): FakeExportService {
  const service: FakeExportService = {
    exports: [],
    progress: { running: false, percent: 0, stage: "idle" },
    fetch: vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input);
      if (url.endsWith("/export/progress")) return jsonResponse(service.progress);
      if (url.endsWith("/export")) {
        const answer = deferred<Response>();
        init?.signal?.addEventListener("abort", () =>
          answer.reject(new DOMException("The operation was aborted.", "AbortError")),
        );
        service.exports.push({
          body: JSON.parse(String(init?.body)),
          signal: init?.signal ?? undefined,
          answer,
        });
        return answer.promise;
      }
      return new Response(null, { status: 200 });
    }) as typeof fetch,
  };
  return service;
}

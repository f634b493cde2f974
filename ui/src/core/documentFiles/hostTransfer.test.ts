import { describe, expect, it } from "vitest";
import { createFetchTransfer, HOST_TRANSFER_URL } from "./hostTransfer";

/** What the host reads from a request's body: a compressed one as the text it holds. */
async function bodyText(init?: RequestInit): Promise<string | null> {
  if (typeof init?.body === "string") return init.body;
  if (!(init?.body instanceof ArrayBuffer)) return null;
  const encoding = new Headers(init.headers).get("X-Quillora-Encoding");
  if (encoding !== "gzip") throw new Error(`a binary body without its encoding (${encoding})`);
  return new Response(new Response(init.body).body!.pipeThrough(new DecompressionStream("gzip"))).text();
}

/** A host answering from a table of "METHOD path" → response, recording the requests. */
function fakeHost(answers: Record<string, () => Response | Promise<Response>>) {
  const requests: Array<{ method: string; url: string; body: string | null }> = [];
  const fetchText = (async (url: string, init?: RequestInit) => {
    const method = init?.method ?? "GET";
    requests.push({ method, url, body: await bodyText(init) });
    const path = url.slice(HOST_TRANSFER_URL.length).split("?")[0];
    const answer = answers[`${method} ${path}`];
    return answer ? answer() : new Response("No such transfer", { status: 404 });
  }) as typeof fetch;
  return { transfer: createFetchTransfer(fetchText), requests };
}

const gzipped = async (text: string) =>
  new Response(new Response(text).body!.pipeThrough(new CompressionStream("gzip")), {
    headers: { "Content-Type": "application/gzip" },
  });

describe("the host transfer", () => {
  it("reads and writes texts compressed, the path encoded", async () => {
    const text = '{ "word": "Zoë 🎙️" }';
    const { transfer, requests } = fakeHost({
      "GET /file": () => gzipped(text),
      "PUT /file": () => new Response(null, { status: 204 }),
      "PUT /autosave": () => new Response(null, { status: 204 }),
    });
    expect(await transfer.readText("/home/zoë/my talk.qprj")).toBe(text);
    await transfer.writeText("/home/zoë/a&b.qprj", text);
    await transfer.writeAutosave("{}");
    expect(requests).toEqual([
      {
        method: "GET",
        url: `${HOST_TRANSFER_URL}/file?path=%2Fhome%2Fzo%C3%AB%2Fmy%20talk.qprj`,
        body: null,
      },
      { method: "PUT", url: `${HOST_TRANSFER_URL}/file?path=%2Fhome%2Fzo%C3%AB%2Fa%26b.qprj`, body: text },
      { method: "PUT", url: `${HOST_TRANSFER_URL}/autosave`, body: "{}" },
    ]);
  });

  it("decodes a text that arrives in pieces splitting its characters", async () => {
    const text = JSON.stringify(Array.from({ length: 2000 }, (_, i) => `Zoë 🎙️ 日本語 ${i}`));
    const packed = new Uint8Array(await (await gzipped(text)).arrayBuffer());
    // WebKit hands a scheme's answer over in small pieces; these are smaller still.
    const pieces = new ReadableStream<Uint8Array>({
      start(controller) {
        for (let at = 0; at < packed.length; at += 7) controller.enqueue(packed.slice(at, at + 7));
        controller.close();
      },
    });
    const { transfer } = fakeHost({
      "GET /file": () => new Response(pieces, { headers: { "Content-Type": "application/gzip" } }),
    });
    expect(await transfer.readText("/x/long.qprj")).toBe(text);
  });

  it("reads no autosave as null and an empty one as empty", async () => {
    const none = fakeHost({ "GET /autosave": () => new Response(null, { status: 204 }) });
    expect(await none.transfer.readAutosave()).toBeNull();
    const empty = fakeHost({ "GET /autosave": () => gzipped("") });
    expect(await empty.transfer.readAutosave()).toBe("");
  });

  it("fails with the host's error text", async () => {
    const { transfer } = fakeHost({
      "PUT /file": () =>
        new Response("Failed to write file /x/a.qprj: No space left on device", { status: 500 }),
      "GET /file": () => new Response("", { status: 403 }),
    });
    await expect(transfer.writeText("/x/a.qprj", "{}")).rejects.toThrow(
      /^Failed to write file \/x\/a\.qprj: No space left on device$/,
    );
    await expect(transfer.readText("/x/a.qprj")).rejects.toThrow(
      "The host answered 403 to /file?path=%2Fx%2Fa.qprj",
    );
  });
});

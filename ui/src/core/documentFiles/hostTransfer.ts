// The document worker's way to the host's files: fetch through the application's own
// scheme, which the host answers on its task pool (see the host's bridge/file_transfer). A
// long text thus never travels as one message of the window's bridge.

/** Where the host answers file transfers; the page's own origin. */
export const HOST_TRANSFER_URL = "quillora://app/host";

export interface HostTransfer {
  /** The file's text. */
  readText(path: string): Promise<string>;
  /** Creates or replaces the file (atomically). */
  writeText(path: string, text: string): Promise<void>;
  /** The autosave text, or null when there is none. */
  readAutosave(): Promise<string | null>;
  writeAutosave(text: string): Promise<void>;
}

const NO_CONTENT = 204;

/**
 * The text of an answer. The host sends the texts it reads compressed (see its
 * file_transfer); they are decompressed as they arrive.
 */
async function textOf(response: Response): Promise<string> {
  if (response.headers.get("Content-Type") !== "application/gzip" || !response.body) return response.text();
  return new Response(response.body.pipeThrough(new DecompressionStream("gzip"))).text();
}

/** The header that tells the host a written text comes compressed. */
const ENCODING_HEADER = "X-Quillora-Encoding";

/**
 * A text to write, compressed. WebKit copies the body of a worker's request on the page's
 * thread before it goes to the host: 12 MB of fresh memory there held a frame up by 25-48 ms
 * on a virtual machine. A project's text shrinks to a sixth or less, and the compressing runs
 * here, in the worker.
 */
async function packed(text: string): Promise<RequestInit> {
  const body = await new Response(
    new Response(text).body!.pipeThrough(new CompressionStream("gzip")),
  ).arrayBuffer();
  return { method: "PUT", body, headers: { [ENCODING_HEADER]: "gzip" } };
}

/** The transfer of the real window; a failure carries the host's error text unchanged. */
export function createFetchTransfer(fetchText: typeof fetch = fetch): HostTransfer {
  const call = async (path: string, init?: RequestInit): Promise<Response> => {
    const response = await fetchText(`${HOST_TRANSFER_URL}${path}`, init);
    if (!response.ok) {
      const text = await response.text();
      throw new Error(text || `The host answered ${response.status} to ${path}`);
    }
    return response;
  };
  const fileUrl = (path: string) => `/file?path=${encodeURIComponent(path)}`;
  return {
    readText: async (path) => textOf(await call(fileUrl(path))),
    writeText: async (path, text) => void (await call(fileUrl(path), await packed(text))),
    readAutosave: async () => {
      const response = await call("/autosave");
      return response.status === NO_CONTENT ? null : textOf(response);
    },
    writeAutosave: async (text) => void (await call("/autosave", await packed(text))),
  };
}

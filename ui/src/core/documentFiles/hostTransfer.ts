// The way to the host's files of the document worker, and of the window for a project's
// columns: fetch through the application's own scheme, which the host answers on its task
// pool (see the host's bridge/file_transfer). A long text thus never travels as one
// message of the window's bridge.

import { PROJECT_COLUMNS_TYPE } from "./projectColumns";

/** Where the host answers file transfers; the page's own origin. */
export const HOST_TRANSFER_URL = "quillora://app/host";

/**
 * A project file's transcript as the host's two answers (see projectColumns.ts): the words,
 * and the rest, which the host is still reading when the words arrive. The rest is null
 * when the file proves not to be a plain transcript after all.
 */
export interface ProjectColumnsAnswer {
  words: ArrayBuffer;
  rest: Promise<ArrayBuffer | null>;
}

export interface HostTransfer {
  /** The file's text. */
  readText(path: string): Promise<string>;
  /**
   * A project file's transcript as columns, or null when it is not a plain transcript: then
   * its text is to be read and parsed.
   */
  readProjectColumns(path: string): Promise<ProjectColumnsAnswer | null>;
  /** Creates or replaces the file (atomically). */
  writeText(path: string, text: string): Promise<void>;
  /** The autosave text, or null when there is none. */
  readAutosave(): Promise<string | null>;
  writeAutosave(text: string): Promise<void>;
}

const NO_CONTENT = 204;

/** The header of the words' answer that names the rest of the read. */
const REST_HEADER = "X-Quillora-Rest";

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
    readProjectColumns: async (path) => {
      const columnsOf = (response: Response) => {
        if (response.headers.get("Content-Type") !== PROJECT_COLUMNS_TYPE)
          throw new Error(`The host answered the project ${path} with something other than its columns`);
        return response.arrayBuffer();
      };
      const response = await call(`/project?path=${encodeURIComponent(path)}`);
      if (response.status === NO_CONTENT) return null;
      const words = columnsOf(response);
      const read = response.headers.get(REST_HEADER);
      if (!read) throw new Error(`The host answered the project ${path} without the rest of its read`);
      // Asked for at once, so that the request waits at the host while the words arrive.
      const rest = call(`/project-rest?read=${encodeURIComponent(read)}`).then((answer) =>
        answer.status === NO_CONTENT ? null : columnsOf(answer),
      );
      // Whoever reads the words awaits the rest; should they fail first, its failure is moot.
      rest.catch(() => undefined);
      return { words: await words, rest };
    },
    writeText: async (path, text) => void (await call(fileUrl(path), await packed(text))),
    readAutosave: async () => {
      const response = await call("/autosave");
      return response.status === NO_CONTENT ? null : textOf(response);
    },
    writeAutosave: async (text) => void (await call("/autosave", await packed(text))),
  };
}

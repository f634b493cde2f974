// Fetches the waveform rendering of the open media from the processing service and
// decodes it, with the diagnostic lines that make a failed load traceable in the console.
// Every wait is followed by a look at the abort signal: a superseded load changes nothing.

import type { DecodeJob, LoadedWaveform, WaveformDecoder } from "./waveformTypes";

export type { LoadedWaveform } from "./waveformTypes";

export interface WaveformSource {
  backendUrl: string;
  videoPath: string;
}

export type LoadOutcome =
  { kind: "loaded"; loaded: LoadedWaveform } | { kind: "aborted" } | { kind: "failed"; text: string };

/** Where a load's diagnostic lines go (the console by default). */
export type WaveformLog = Pick<Console, "info" | "warn" | "error">;

export interface LoaderDeps {
  fetch: typeof fetch;
  /** Decodes the body as it arrives. */
  decoder: WaveformDecoder;
  log?: WaveformLog;
  now?: () => number;
  random?: () => number;
}

const PREFIX = "[WaveformTimeline]";

export function waveformUrl({ backendUrl, videoPath }: WaveformSource): string {
  return `${backendUrl}/audio/waveform?path=${encodeURIComponent(videoPath)}`;
}

/** Millisecond time in base 36, "-", and six base-36 characters of a random number. */
export function makeRequestId(now: number, random: number): string {
  return `${now.toString(36)}-${random.toString(36).slice(2, 8).padEnd(6, "0")}`;
}

/** The text shown for a failed load. */
export function waveformErrorText(message: string, url: string): string {
  return `Waveform unavailable — ${message} [URL: ${url}]`;
}

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message || "audio could not be decoded";
}

/** A failure whose message is already the text the user reads. */
class LoadFailure extends Error {}

/**
 * Reads the body chunk by chunk into a decode job, so decoding keeps pace with the
 * transfer. Null when the load was aborted meanwhile (the job is dropped then).
 */
async function streamBody(
  response: Response,
  decoder: WaveformDecoder,
  signal: AbortSignal,
): Promise<{ job: DecodeJob; bytes: number } | null> {
  const announced = Number(response.headers.get("content-length"));
  const job = decoder.start(Number.isSafeInteger(announced) && announced > 0 ? announced : null);
  let bytes = 0;
  try {
    const reader = response.body?.getReader();
    if (!reader) {
      const whole = new Uint8Array(await response.arrayBuffer());
      bytes = whole.length;
      if (bytes > 0) job.push(whole);
    } else {
      for (;;) {
        const { done, value } = await reader.read();
        if (signal.aborted) {
          await reader.cancel().catch(() => {});
          break;
        }
        if (done) break;
        bytes += value.length;
        job.push(value);
      }
    }
  } catch (error) {
    job.abort();
    throw error;
  }
  if (signal.aborted) {
    job.abort();
    return null;
  }
  return { job, bytes };
}

export async function loadWaveform(
  source: WaveformSource,
  signal: AbortSignal,
  deps: LoaderDeps,
): Promise<LoadOutcome> {
  const log = deps.log ?? console;
  const now = deps.now ?? (() => performance.now());
  const id = makeRequestId(Date.now(), (deps.random ?? Math.random)());
  const line = (text: string) => `${PREFIX} req=${id} ${text}`;
  const url = waveformUrl(source);
  const aborted = (): LoadOutcome => {
    log.info(line("aborted/cancelled"));
    return { kind: "aborted" };
  };

  log.info(line(`backendUrl: ${source.backendUrl}, videoPath: ${source.videoPath}`));
  log.info(line(`fetching ${url}`));
  const began = now();
  try {
    let response: Response;
    try {
      response = await deps.fetch(url, { signal });
    } catch (error) {
      if (isAbort(error) || signal.aborted) return aborted();
      // No answer at all: the service is not running or not reachable.
      throw new LoadFailure(
        `Cannot reach backend at ${source.backendUrl}. Start the backend server and reload the project.`,
      );
    }
    if (signal.aborted) return aborted();
    const elapsed = Math.round(now() - began);
    if (!response.ok) {
      const body = await response.text().catch(() => "");
      if (signal.aborted) return aborted();
      log.warn(line(`fetch failed — HTTP ${response.status} ${response.statusText}`), {
        url,
        videoPath: source.videoPath,
        elapsedMs: elapsed,
        body,
      });
      throw new LoadFailure(`HTTP ${response.status}: ${response.statusText}`);
    }
    const type = response.headers.get("content-type") ?? "unknown";
    const size = response.headers.get("content-length") ?? "unknown";
    log.info(line(`fetch ok — content-type: ${type}, size: ${size} bytes, elapsed: ${elapsed}ms`));

    const received = await streamBody(response, deps.decoder, signal);
    if (!received) return aborted();
    log.info(line(`arrayBuffer size: ${received.bytes} bytes`));
    if (received.bytes === 0) {
      received.job.abort();
      throw new LoadFailure("Server returned an empty file");
    }

    const loaded = await received.job.finish();
    if (signal.aborted) return aborted();
    const { waveform } = loaded;
    log.info(
      line(
        `parsed wav ok — duration: ${waveform.duration.toFixed(2)}s, sampleRate: ${waveform.sampleRate}Hz, samples: ${waveform.samples.length}`,
      ),
    );
    return { kind: "loaded", loaded };
  } catch (error) {
    if (isAbort(error) || signal.aborted) return aborted();
    log.error(`${PREFIX} waveform load failed`, {
      requestId: id,
      error,
      videoPath: source.videoPath,
      backendUrl: source.backendUrl,
      encodedPath: encodeURIComponent(source.videoPath),
    });
    return { kind: "failed", text: waveformErrorText(messageOf(error), url) };
  }
}

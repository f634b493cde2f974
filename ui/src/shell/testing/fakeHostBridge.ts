// A host bridge for tests: files in memory, dialog answers from a queue, transcriptions
// the test resolves by hand (with the progress it sets and cancels as the host does), and
// every call recorded.

import { vi, type Mock } from "vitest";
import type { TranscriptionResult } from "../../core/documentTypes";
import {
  BACKEND_URL,
  CANCELLED_TRANSCRIPTION,
  type HostBridge,
  type TranscriptionProgress,
} from "../../core/hostBridge";

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type MockedBridge = { [K in keyof HostBridge]-?: Mock<NonNullable<HostBridge[K]>> };

export interface FakeHostBridge extends MockedBridge {
  files: Map<string, string>;
  /** Answers of the next dialogs, in order; null is a cancel. An empty queue cancels. */
  dialogAnswers: Array<string | null>;
  autosave: string | null;
  /** Pending transcriptions in call order; resolve or reject them in the test. */
  transcriptions: Array<{
    path: string;
    model: string;
    jobId: string | undefined;
    result: Deferred<TranscriptionResult>;
  }>;
  /** What transcriptionProgress answers, by job id; a job not in it is unknown (null). */
  progress: Map<string, TranscriptionProgress>;
  /** Makes ensureModel fail with this error. */
  ensureModelError: Error | null;
  /** Makes writeFile fail with this error. */
  writeError: Error | null;
  /** The answer of isBackgroundRemovalAvailable. */
  backgroundRemovalAvailable: boolean;
  /** The answer of isDeepFilterAvailable. */
  deepFilterAvailable: boolean;
}

export function createFakeHostBridge(): FakeHostBridge {
  const fake = {
    files: new Map<string, string>(),
    dialogAnswers: [] as Array<string | null>,
    autosave: null as string | null,
    transcriptions: [] as FakeHostBridge["transcriptions"],
    progress: new Map<string, TranscriptionProgress>(),
    ensureModelError: null as Error | null,
    writeError: null as Error | null,
    backgroundRemovalAvailable: true,
    deepFilterAvailable: false,
  };
  const nextAnswer = async () => fake.dialogAnswers.shift() ?? null;
  const running = new Set<string>();
  const bridge: FakeHostBridge = Object.assign(fake, {
    openFile: vi.fn(nextAnswer),
    saveFile: vi.fn(nextAnswer),
    openProject: vi.fn(nextAnswer),
    saveProject: vi.fn(nextAnswer),
    getBackendUrl: vi.fn(async () => BACKEND_URL),
    getServiceSecret: vi.fn(async () => ""),
    encryptString: vi.fn(async (data: string) => `enc:${data}`),
    decryptString: vi.fn(async (data: string) => data.replace(/^enc:/, "")),
    ensureModel: vi.fn(async () => {
      if (fake.ensureModelError) throw fake.ensureModelError;
    }),
    transcribe: vi.fn((path: string, model: string, _language?: string | null, jobId?: string) => {
      const result = deferred<TranscriptionResult>();
      fake.transcriptions.push({ path, model, jobId, result });
      if (jobId !== undefined) {
        running.add(jobId);
        const end = () => void running.delete(jobId);
        result.promise.then(end, end);
      }
      return result.promise;
    }),
    transcriptionProgress: vi.fn(async (jobId: string) => fake.progress.get(jobId) ?? null),
    // As the host does: a running job's transcription then fails with the cancel's text.
    cancelTranscription: vi.fn(async (jobId: string) => {
      if (!running.has(jobId)) return false;
      fake.transcriptions
        .find((entry) => entry.jobId === jobId)
        ?.result.reject(new Error(CANCELLED_TRANSCRIPTION));
      return true;
    }),
    readFile: vi.fn(async (path: string) => {
      const text = fake.files.get(path);
      if (text === undefined) throw new Error(`Failed to read ${path}: No such file`);
      return text;
    }),
    writeFile: vi.fn(async (path: string, text: string) => {
      if (fake.writeError) throw fake.writeError;
      fake.files.set(path, text);
      return true as const;
    }),
    listModels: vi.fn(async () => []),
    deleteModel: vi.fn(async () => {}),
    logError: vi.fn(async () => {}),
    writeAutosave: vi.fn(async (data: string) => {
      fake.autosave = data;
    }),
    readAutosave: vi.fn(async () => fake.autosave),
    // The paths a document's media would be granted to the processing service.
    grantServicePaths: vi.fn(async (_use: "open" | "save", _paths: readonly string[]) => {}),
    deleteAutosave: vi.fn(async () => {
      fake.autosave = null;
    }),
    isBackgroundRemovalAvailable: vi.fn(async () => fake.backgroundRemovalAvailable),
    isDeepFilterAvailable: vi.fn(async () => fake.deepFilterAvailable),
    showInFolder: vi.fn(async () => {}),
  });
  return bridge;
}

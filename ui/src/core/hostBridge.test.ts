import { describe, expect, it, vi } from "vitest";
import { createHostBridge, mediaFilters, projectFilters, defaultSaveFilters } from "./hostBridge";
import type { DialogOptions, QuilloraShell } from "./hostShell";

function fakeShell(answers: Record<string, unknown> = {}) {
  const files = new Map<string, string>();
  const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  const openDialogs: DialogOptions[] = [];
  const saveDialogs: DialogOptions[] = [];
  const shell: QuilloraShell = {
    invoke: vi.fn(async (command: string, args: Record<string, unknown>) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    }),
    openDialog: vi.fn(async (options: DialogOptions) => {
      openDialogs.push(options);
      return (answers.openDialog as string | null | undefined) ?? null;
    }),
    saveDialog: vi.fn(async (options: DialogOptions) => {
      saveDialogs.push(options);
      return (answers.saveDialog as string | null | undefined) ?? null;
    }),
    readTextFile: vi.fn(async (path: string) => {
      const text = files.get(path);
      if (text === undefined) throw new Error(`No such file: ${path}`);
      return text;
    }),
    writeTextFile: vi.fn(async (path: string, contents: string) => {
      files.set(path, contents);
    }),
  };
  return { shell, calls, openDialogs, saveDialogs, files };
}

describe("host bridge dialogs", () => {
  it("shows exactly the caller's filters, or the media filters without options", async () => {
    const { shell, openDialogs } = fakeShell();
    const bridge = createHostBridge(shell);
    const audio = [{ name: "Audio Files", extensions: ["mp3"] }];
    await bridge.openFile({ filters: audio });
    await bridge.openFile();
    expect(openDialogs[0]).toEqual({ filters: audio });
    expect(openDialogs[1]).toEqual({ filters: mediaFilters });
  });

  it.each([
    [
      "filters that are not a list",
      { filters: "qprj", defaultPath: "/x/a.mp4" },
      defaultSaveFilters,
      "/x/a.mp4",
    ],
    ["a default path that is not text", { defaultPath: 42 }, defaultSaveFilters, undefined],
    ["no options", undefined, defaultSaveFilters, undefined],
    [
      "its own filters",
      { filters: [...projectFilters], defaultPath: "/x/t.qprj" },
      projectFilters,
      "/x/t.qprj",
    ],
  ])("saveFile with %s", async (_case, options, filters, proposed) => {
    const { shell, saveDialogs } = fakeShell({ saveDialog: "/chosen" });
    const bridge = createHostBridge(shell);
    expect(await bridge.saveFile(options)).toBe("/chosen");
    expect(saveDialogs[0].filters).toEqual(filters);
    expect(saveDialogs[0].defaultPath).toBe(proposed);
  });

  it("proposes project.qprj inside the projects directory", async () => {
    const { shell, saveDialogs, openDialogs, calls } = fakeShell({
      get_projects_directory: "/x/Projects",
      openDialog: "/x/Projects/talk.qprj",
    });
    const bridge = createHostBridge(shell);
    expect(await bridge.saveProject()).toBeNull();
    expect(saveDialogs[0]).toEqual({ filters: projectFilters, defaultPath: "/x/Projects/project.qprj" });
    expect(await bridge.openProject()).toBe("/x/Projects/talk.qprj");
    expect(openDialogs[0]).toEqual({ filters: projectFilters, defaultPath: "/x/Projects" });
    expect(calls.map((call) => call.args)).toEqual([{}, {}]);
  });

  it("does not open a dialog when the projects directory cannot be made", async () => {
    const { shell, saveDialogs } = fakeShell({
      get_projects_directory: new Error("Failed to create projects directory: denied"),
    });
    await expect(createHostBridge(shell).saveProject()).rejects.toThrow(
      /^Failed to create projects directory: denied$/,
    );
    expect(saveDialogs).toHaveLength(0);
  });
});

describe("host bridge commands", () => {
  it.each([
    ["without a language", undefined, { filePath: "/m/a.wav", modelName: "base" }],
    ["with a null language", null, { filePath: "/m/a.wav", modelName: "base" }],
    ["with a language", "de", { filePath: "/m/a.wav", modelName: "base", language: "de" }],
  ])("transcribes %s", async (_case, language, args) => {
    const result = { words: [], segments: [], language: "en" };
    const { shell, calls } = fakeShell({ transcribe_audio: result });
    expect(await createHostBridge(shell).transcribe("/m/a.wav", "base", language)).toEqual(result);
    expect(calls).toEqual([{ command: "transcribe_audio", args }]);
  });

  it("names the job of a transcription, follows it and cancels it by that name", async () => {
    const { shell, calls } = fakeShell({ cancel_transcription: true });
    const bridge = createHostBridge(shell);
    await bridge.transcribe("/m/a.wav", "base", null, "job-1");
    expect(await bridge.transcriptionProgress("job-1")).toBeNull();
    expect(await bridge.cancelTranscription("job-1")).toBe(true);
    expect(calls).toEqual([
      { command: "transcribe_audio", args: { filePath: "/m/a.wav", modelName: "base", jobId: "job-1" } },
      { command: "transcription_progress", args: { jobId: "job-1" } },
      { command: "cancel_transcription", args: { jobId: "job-1" } },
    ]);
  });

  it.each([
    ["no job", null, null],
    ["a text", "running", null],
    [
      "a job that has reported nothing yet",
      { engine: null, download: null, transcribe: null, finished: false },
      { engine: null, download: null, transcribe: null, finished: false },
    ],
    [
      "every stage",
      {
        engine: { stage: "engine", engine: "pocketsphinx", model: "pocketsphinx", note: "no Whisper" },
        download: { stage: "download", model: "base", done: 10, total: 0 },
        transcribe: { stage: "transcribe", done: 1.5, total: 60 },
        finished: true,
      },
      {
        engine: { stage: "engine", engine: "pocketsphinx", model: "pocketsphinx", note: "no Whisper" },
        download: { stage: "download", model: "base", done: 10, total: 0 },
        transcribe: { stage: "transcribe", done: 1.5, total: 60 },
        finished: true,
      },
    ],
    [
      "events that lack what they need, and an engine without a note",
      {
        engine: { stage: "engine", engine: "faster-whisper", model: "base" },
        download: { stage: "download", model: "base", done: "10", total: 100 },
        transcribe: { stage: "transcribe", done: -1, total: 60 },
        finished: "yes",
      },
      {
        engine: { stage: "engine", engine: "faster-whisper", model: "base", note: "" },
        download: null,
        transcribe: null,
        finished: false,
      },
    ],
  ])("reads the progress of %s", async (_case, answer, expected) => {
    const { shell } = fakeShell({ transcription_progress: answer });
    expect(await createHostBridge(shell).transcriptionProgress("job-1")).toEqual(expected);
  });

  it("answers false for a cancel the host did not take", async () => {
    const { shell } = fakeShell({ cancel_transcription: false });
    expect(await createHostBridge(shell).cancelTranscription("job-9")).toBe(false);
  });

  it("sends each command with its named arguments, and an empty object when it has none", async () => {
    const { shell, calls } = fakeShell();
    const bridge = createHostBridge(shell);
    await bridge.encryptString("key");
    await bridge.decryptString("00ff");
    await bridge.ensureModel("base");
    await bridge.listModels();
    await bridge.deleteModel("/models/a.gguf");
    await bridge.logError("boom", "", "");
    await bridge.writeAutosave("{}");
    await bridge.readAutosave();
    await bridge.deleteAutosave();
    expect(calls).toEqual([
      { command: "encrypt_string", args: { data: "key" } },
      { command: "decrypt_string", args: { encrypted: "00ff" } },
      { command: "ensure_model", args: { modelName: "base" } },
      { command: "list_models", args: {} },
      { command: "delete_model", args: { path: "/models/a.gguf" } },
      { command: "log_error", args: { message: "boom", stack: "", componentStack: "" } },
      { command: "write_autosave", args: { data: "{}" } },
      { command: "read_autosave", args: {} },
      { command: "delete_autosave", args: {} },
    ]);
  });

  it.each([
    ["no snapshot", null, null],
    ["an empty snapshot", "", ""],
    ["a snapshot", '{"savedAt":1}', '{"savedAt":1}'],
  ])("reads the autosave: %s", async (_case, answer, expected) => {
    const { shell } = fakeShell({ read_autosave: answer });
    expect(await createHostBridge(shell).readAutosave()).toBe(expected);
  });

  it("passes the host's error text on unchanged", async () => {
    const { shell } = fakeShell({ read_autosave: new Error("Failed to read autosave: permission denied") });
    await expect(createHostBridge(shell).readAutosave()).rejects.toThrow(
      /^Failed to read autosave: permission denied$/,
    );
  });

  it("answers the processing service's loopback address", async () => {
    expect(await createHostBridge(fakeShell().shell).getBackendUrl()).toBe("http://127.0.0.1:8000");
  });

  it("reports a missing host instead of crashing at start", async () => {
    await expect(createHostBridge().listModels()).rejects.toThrow(/Quillora host is not available/);
  });
});

describe("host bridge files", () => {
  it("writes text with non-ASCII characters and reads the same text back", async () => {
    const { shell } = fakeShell();
    const bridge = createHostBridge(shell);
    const text = "Grüße — 日本語 ✓\n";
    expect(await bridge.writeFile("/x/t.qprj", text)).toBe(true);
    expect(await bridge.readFile("/x/t.qprj")).toBe(text);
  });

  it("passes a refused file access on to the caller", async () => {
    await expect(createHostBridge(fakeShell().shell).readFile("/nope")).rejects.toThrow(
      "No such file: /nope",
    );
  });
});

import { describe, expect, it } from "vitest";
import { deletionNote, formatModelSize, numberFromField } from "./settingsRules";

describe("settings number fields", () => {
  it.each([
    ["2.5", 2.5],
    ["", 0],
    ["  ", 0],
    ["abc", 0],
    ["-1", -1],
    ["Infinity", 0],
  ])("read %j as %s", (text, value) => {
    expect(numberFromField(text)).toBe(value);
  });
});

describe("model sizes", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 ** 2 - 1, "1024.0 KB"],
    [147_000_000, "140.2 MB"],
    [3 * 1024 ** 3, "3.0 GB"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(formatModelSize(bytes)).toBe(text);
  });
});

describe("deleting a model", () => {
  it.each<["whisper" | "llm", string, string]>([
    ["whisper", "/c/hub/models--Systran--faster-whisper-base", "next time a transcription needs it"],
    [
      "llm",
      "/c/hub/models--HuggingFaceTB--SmolLM2-1.7B-Instruct/",
      "next time the built-in provider suggests clips",
    ],
    ["llm", "/d/com.quillora.app/models/phi.gguf", "cannot be restored"],
  ])("a %s entry at %s says what a deletion means", (kind, path, said) => {
    expect(deletionNote({ kind, path })).toContain(said);
  });
});

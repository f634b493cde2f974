import { describe, expect, it } from "vitest";
import { builtinModelText, parseBuiltinModel } from "./builtinModel";

const status = (fields: Record<string, unknown>) =>
  parseBuiltinModel({ name: "SmolLM2-1.7B-Instruct", ...fields });

describe("the built-in model in Settings", () => {
  it.each([
    [
      "in use, with its size",
      { ready: true, sizeBytes: 1.8e9 },
      "Model in use: SmolLM2-1.7B-Instruct · 1.7 GB on disk",
    ],
    [
      "being downloaded",
      { downloading: true, doneBytes: 1e9, totalBytes: 4e9 },
      "Downloading SmolLM2-1.7B-Instruct… 25% of 3.7 GB",
    ],
    ["downloaded with no total known", { downloading: true }, "Downloading SmolLM2-1.7B-Instruct…"],
    [
      "not yet downloaded",
      {},
      "Model: SmolLM2-1.7B-Instruct, downloaded the first time clips are suggested. Without it, clips are ranked by their content alone.",
    ],
  ])("says when the model is %s", (_case, fields, text) => {
    expect(builtinModelText(status(fields))).toBe(text);
  });

  it("says what to do when the service cannot tell, and reads nothing from a malformed answer", () => {
    expect(builtinModelText(null)).toMatch(/processing service is not running/);
    expect(parseBuiltinModel({ ready: true })).toBeNull();
    expect(parseBuiltinModel("SmolLM2")).toBeNull();
    expect(status({ sizeBytes: -5, doneBytes: "many" })).toMatchObject({ sizeBytes: 0, doneBytes: 0 });
  });
});

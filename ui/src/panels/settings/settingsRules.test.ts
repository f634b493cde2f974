import { describe, expect, it } from "vitest";
import { formatModelSize, numberFromField } from "./settingsRules";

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

import { describe, expect, it } from "vitest";
import { FIELD_TABLE, initialDocument, PROJECT_FILE_MEMBERS, type TableField } from "./fields";

describe("the document's field table", () => {
  it("lists in the project file's order exactly the fields the table writes there", () => {
    const fileOwn = ["version", "createdAt", "modifiedAt"];
    const written = (Object.keys(FIELD_TABLE) as TableField[]).filter(
      (field) => FIELD_TABLE[field].projectFile !== "left out",
    );
    expect(PROJECT_FILE_MEMBERS.filter((member) => !fileOwn.includes(member)).sort()).toEqual(written.sort());
  });

  it("gives each empty document lists of its own", () => {
    const first = initialDocument();
    const second = initialDocument();
    expect(first.words).toEqual([]);
    expect(first.words).not.toBe(second.words);
    expect(first).toMatchObject({ videoPath: null, globalGainDb: 0, language: "", backgroundMusic: null });
  });
});

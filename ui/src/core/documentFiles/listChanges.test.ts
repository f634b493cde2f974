import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test/words";
import { applyChange, listChange, splitChange } from "./listChanges";

const [a, b, c, d, e] = ["a", "b", "c", "d", "e"].map((name) => ({ name }));

describe("the change between two versions of a list", () => {
  it.each([
    ["the same items", [a, b, c], [a, b, c], null],
    ["an insert at the start", [b, c], [a, b, c], { start: 0, deleteCount: 0, items: [a] }],
    ["an insert in the middle", [a, c], [a, b, c], { start: 1, deleteCount: 0, items: [b] }],
    ["an append", [a, b], [a, b, c], { start: 2, deleteCount: 0, items: [c] }],
    ["a removal", [a, b, c], [a, c], { start: 1, deleteCount: 1, items: [] }],
    [
      "one record replaced by an equal copy",
      [a, b, c],
      [a, { name: "b" }, c],
      { start: 1, deleteCount: 1, items: [{ name: "b" }] },
    ],
    [
      "changes at both ends, as one run",
      [a, b, c, d],
      [e, b, c, a],
      { start: 0, deleteCount: 4, items: [e, b, c, a] },
    ],
    ["a repeated item taken once", [a, a], [a, a, a], { start: 2, deleteCount: 0, items: [a] }],
    ["an emptied list", [a, b], [], { start: 0, deleteCount: 2, items: [] }],
  ])("finds %s", (_name, previous, next, expected) => {
    expect(listChange(previous, next)).toEqual(expected);
  });

  it("rebuilds the next list from the previous one for random edits", () => {
    const random = seededRandom(7);
    const pool = Array.from({ length: 40 }, (_, index) => ({ index }));
    let list: object[] = pool.slice(0, 20);
    for (let round = 0; round < 200; round++) {
      const next = list.slice();
      const at = Math.floor(random() * (next.length + 1));
      const removed = Math.floor(random() * 3);
      const inserted = Array.from(
        { length: Math.floor(random() * 3) },
        () => pool[Math.floor(random() * pool.length)],
      );
      next.splice(at, removed, ...inserted);
      const copy = list.slice();
      const change = listChange(list, next);
      if (change) applyChange(copy, change);
      expect(copy).toEqual(next);
      list = next;
    }
  });
});

describe("splitting a change into messages", () => {
  const words = (count: number) => Array.from({ length: count }, (_, index) => ({ word: `w${index}` }));
  const segment = (size: number) => ({ id: 0, words: words(size) });

  it("cuts at the record budget, counting a segment's words, and applies in order", () => {
    const items = [segment(3), segment(3), segment(3), { id: 9 }, segment(5)];
    const parts = splitChange({ start: 4, deleteCount: 2, items }, 8);
    expect(parts.map((part) => [part.start, part.deleteCount, part.items.length])).toEqual([
      [4, 2, 2],
      [6, 0, 2],
      [8, 0, 1],
    ]);
    const list: unknown[] = Array.from({ length: 10 }, (_, index) => index);
    const expected = list.slice();
    expected.splice(4, 2, ...items);
    for (const part of parts) applyChange(list, part);
    expect(list).toEqual(expected);
  });

  it("sends an item larger than the budget alone and a removal as one part", () => {
    expect(splitChange({ start: 0, deleteCount: 0, items: [segment(20)] }, 8)).toHaveLength(1);
    expect(splitChange({ start: 3, deleteCount: 5, items: [] }, 8)).toEqual([
      { start: 3, deleteCount: 5, items: [] },
    ]);
  });
});

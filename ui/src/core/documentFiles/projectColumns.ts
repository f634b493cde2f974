// A project file as the host sends it when its transcript is plain (the host's
// project_file/project_columns): the file's other members as JSON text, its words and
// segments already as columns. The worker then neither decompresses nor parses the
// transcript's text; the columns' arrays are views of the answer's bytes.
//
// Layout (numbers in this machine's byte order, as the host wrote them): "QPC1", the
// header's length (32 bits), the header (JSON), zero bytes to a multiple of 8, then the
// data, where the header's offsets count from (each array at a multiple of 8). The header:
// { shell: [offset, bytes], words: list, segments: list }, a list being { length, shapes,
// shapeOf, numbers: [[key, offset]], texts: [[key, ends, offset, bytes]], runs: [starts,
// lengths] | null }.

import type { MemberKind, RecordColumns, RecordShape, TextColumn } from "./recordColumns";

/** What the host's answer says it holds (its Content-Type). */
export const PROJECT_COLUMNS_TYPE = "application/x-quillora-columns";

const MAGIC = "QPC1";

interface ListLayout {
  length: number;
  shapes: RecordShape[];
  shapeOf: number;
  numbers: [string, number][];
  texts: [string, number, number, number][];
  runs: [number, number] | null;
}

interface Header {
  shell: [number, number];
  words: ListLayout;
  segments: ListLayout;
}

export interface ProjectColumns {
  /** The file's JSON text, with "words" and "segments" as empty lists in their places. */
  shellText: string;
  words: RecordColumns;
  segments: RecordColumns;
}

const KINDS: readonly MemberKind[] = ["number", "text", "run"];

class ColumnsError extends Error {
  constructor(detail: string) {
    super(`The host's columns of the project are broken: ${detail}`);
  }
}

// A leading U+FEFF is a word's own character here, not a byte order mark to drop.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true, fatal: true });

function listOf(buffer: ArrayBuffer, dataStart: number, layout: ListLayout, name: string): RecordColumns {
  const { length } = layout;
  const at = (offset: number) => dataStart + offset;
  const shapes = layout.shapes.map((shape) => {
    if (!shape.kinds.every((kind) => KINDS.includes(kind)))
      throw new ColumnsError(`a member kind of the ${name}`);
    return { keys: shape.keys, kinds: shape.kinds };
  });
  const shapeOf = new Uint8Array(buffer, at(layout.shapeOf), length);
  const numbers = new Map<string, Float64Array>();
  for (const [key, offset] of layout.numbers) numbers.set(key, new Float64Array(buffer, at(offset), length));
  const texts = new Map<string, TextColumn>();
  for (const [key, endsAt, offset, bytes] of layout.texts) {
    const ends = new Uint32Array(buffer, at(endsAt), length);
    const joined = utf8.decode(new Uint8Array(buffer, at(offset), bytes));
    if ((length === 0 ? 0 : ends[length - 1]) !== joined.length) {
      throw new ColumnsError(`the ${name}' texts "${key}" do not fill their column`);
    }
    texts.set(key, { joined, ends });
  }
  const runs = layout.runs;
  return {
    length,
    shapes,
    shapeOf,
    numbers,
    texts,
    runStarts: runs ? new Uint32Array(buffer, at(runs[0]), length) : null,
    runLengths: runs ? new Uint32Array(buffer, at(runs[1]), length) : null,
    others: [],
  };
}

/** Reads the host's answer; throws when it is not one (a view out of bounds throws a RangeError). */
export function readProjectColumns(buffer: ArrayBuffer): ProjectColumns {
  const bytes = new Uint8Array(buffer);
  if (buffer.byteLength < 8 || String.fromCharCode(...bytes.subarray(0, 4)) !== MAGIC) {
    throw new ColumnsError("it does not start as columns do");
  }
  const headerLength = new Uint32Array(buffer, 4, 1)[0];
  const header = JSON.parse(utf8.decode(bytes.subarray(8, 8 + headerLength))) as Header;
  const dataStart = Math.ceil((8 + headerLength) / 8) * 8;
  const [shellAt, shellBytes] = header.shell;
  return {
    shellText: utf8.decode(bytes.subarray(dataStart + shellAt, dataStart + shellAt + shellBytes)),
    words: listOf(buffer, dataStart, header.words, "words"),
    segments: listOf(buffer, dataStart, header.segments, "segments"),
  };
}

// A project file as the host sends it when its transcript is plain (the host's
// project_file/project_columns): the file's other members as JSON text, its words and
// segments already as columns. The worker then neither decompresses nor parses the
// transcript's text; the columns' arrays are views of the answer's bytes.
//
// Layout (numbers in this machine's byte order, as the host wrote them): "QPC1", the
// header's length (32 bits), the header (JSON), zero bytes to a multiple of 8, then the
// data, where the header's offsets count from (each array at a multiple of 8). The header:
// { shell: [offset, bytes], words: list, segments: list }, a list being { length, shapes,
// shapeOf, numbers: [[key, offset, encoding]], texts: [[key, ends, offset, bytes]], runs:
// [starts, lengths] | null }; a number column's encoding is "f64" (doubles) or "i32/1000"
// (32-bit whole thousandths, each value being k / 1000).

import type { MemberKind, RecordColumns, RecordShape, TextColumn } from "./recordColumns";

/** What the host's answer says it holds (its Content-Type). */
export const PROJECT_COLUMNS_TYPE = "application/x-quillora-columns";

const MAGIC = "QPC1";

type NumberEncoding = "f64" | "i32/1000";

interface ListLayout {
  length: number;
  shapes: RecordShape[];
  shapeOf: number;
  numbers: [string, number, NumberEncoding][];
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

/** The doubles whose whole thousandths the host sent: k / 1000 gives back the very value it read. */
function fromThousandths(thousandths: Int32Array): Float64Array {
  const values = new Float64Array(thousandths.length);
  for (let i = 0; i < thousandths.length; i++) values[i] = thousandths[i] / 1000;
  return values;
}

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
  for (const [key, offset, encoding] of layout.numbers) {
    if (encoding === "f64") numbers.set(key, new Float64Array(buffer, at(offset), length));
    else if (encoding === "i32/1000")
      numbers.set(key, fromThousandths(new Int32Array(buffer, at(offset), length)));
    else throw new ColumnsError(`the encoding of the ${name}' numbers "${key}"`);
  }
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

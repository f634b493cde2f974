// A project file as the host sends it when its transcript is plain (the host's
// project_file/project_columns), in two answers: the words as columns as soon as the host
// has read them, then the file's other members as JSON text and its segments as columns.
// The window rebuilds the words while the host reads the segments, and nothing on the page
// decompresses or parses the transcript's text; the columns' arrays are views of the
// answers' bytes.
//
// Each answer (numbers in this machine's byte order, as the host wrote them): "QPC2", the
// header's length (32 bits), the header (JSON), zero bytes to a multiple of 8, then the
// data, where the header's offsets count from (each array at a multiple of 8). The headers:
// { words: list } and { shell: [offset, bytes], segments: list }, a list being { length,
// shapes, shapeOf: offset | null (null: every record is of shape 1), numbers: [[key,
// offset, encoding]], texts: [[key, lengths, offset, bytes, encoding]], runs: [starts,
// lengths] | null }. A number column is "f64" or "f32", or whole thousandths (each value
// k / 1000): "i32/1000", "i16/1000", or "d16/1000" (16-bit differences from the record
// before, the first from 0). A text column tells each record's length in UTF-16 code
// units ("u8 lengths", "u16 lengths") or where each ends ("u32 ends").

import type { MemberKind, RecordColumns, RecordShape, TextColumn } from "./recordColumns";

/** What the host's answer says it holds (its Content-Type). */
export const PROJECT_COLUMNS_TYPE = "application/x-quillora-columns";

const MAGIC = "QPC2";

type NumberEncoding = "f64" | "f32" | "i32/1000" | "i16/1000" | "d16/1000";
type TextEncoding = "u8 lengths" | "u16 lengths" | "u32 ends";

interface ListLayout {
  length: number;
  shapes: RecordShape[];
  shapeOf: number | null;
  numbers: [string, number, NumberEncoding][];
  texts: [string, number, number, number, TextEncoding][];
  runs: [number, number] | null;
}

interface WordsHeader {
  words: ListLayout;
}

interface RestHeader {
  shell: [number, number];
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
function fromThousandths(thousandths: Int32Array | Int16Array): Float64Array {
  const values = new Float64Array(thousandths.length);
  for (let i = 0; i < thousandths.length; i++) values[i] = thousandths[i] / 1000;
  return values;
}

/** The same from 16-bit differences, each from the record before (the first from 0). */
function fromThousandthSteps(steps: Int16Array): Float64Array {
  const values = new Float64Array(steps.length);
  let thousandths = 0;
  for (let i = 0; i < steps.length; i++) {
    thousandths += steps[i];
    values[i] = thousandths / 1000;
  }
  return values;
}

function numbersOf(
  buffer: ArrayBuffer,
  at: number,
  length: number,
  encoding: NumberEncoding,
): Float64Array | null {
  switch (encoding) {
    case "f64":
      return new Float64Array(buffer, at, length);
    case "f32":
      return Float64Array.from(new Float32Array(buffer, at, length));
    case "i32/1000":
      return fromThousandths(new Int32Array(buffer, at, length));
    case "i16/1000":
      return fromThousandths(new Int16Array(buffer, at, length));
    case "d16/1000":
      return fromThousandthSteps(new Int16Array(buffer, at, length));
    default:
      return null;
  }
}

/** Where each record's text ends, from its length or as sent. */
function endsOf(buffer: ArrayBuffer, at: number, length: number, encoding: TextEncoding): Uint32Array | null {
  if (encoding === "u32 ends") return new Uint32Array(buffer, at, length);
  const lengths =
    encoding === "u8 lengths"
      ? new Uint8Array(buffer, at, length)
      : encoding === "u16 lengths"
        ? new Uint16Array(buffer, at, length)
        : null;
  if (lengths === null) return null;
  const ends = new Uint32Array(length);
  let end = 0;
  for (let i = 0; i < length; i++) ends[i] = end += lengths[i];
  return ends;
}

function listOf(buffer: ArrayBuffer, dataStart: number, layout: ListLayout, name: string): RecordColumns {
  const { length } = layout;
  const at = (offset: number) => dataStart + offset;
  const shapes = layout.shapes.map((shape) => {
    if (!shape.kinds.every((kind) => KINDS.includes(kind)))
      throw new ColumnsError(`a member kind of the ${name}`);
    return { keys: shape.keys, kinds: shape.kinds };
  });
  const shapeOf =
    layout.shapeOf === null
      ? new Uint8Array(length).fill(1)
      : new Uint8Array(buffer, at(layout.shapeOf), length);
  if (layout.shapeOf === null && shapes.length !== 2) throw new ColumnsError(`the shapes of the ${name}`);
  const numbers = new Map<string, Float64Array>();
  for (const [key, offset, encoding] of layout.numbers) {
    const values = numbersOf(buffer, at(offset), length, encoding);
    if (values === null) throw new ColumnsError(`the encoding of the ${name}' numbers "${key}"`);
    numbers.set(key, values);
  }
  const texts = new Map<string, TextColumn>();
  for (const [key, lengthsAt, offset, bytes, encoding] of layout.texts) {
    const ends = endsOf(buffer, at(lengthsAt), length, encoding);
    if (ends === null) throw new ColumnsError(`the encoding of the ${name}' texts "${key}"`);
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

/** An answer's header and where its data starts; throws when it is not an answer. */
function answerOf<T>(buffer: ArrayBuffer, member: string): { header: T; dataStart: number } {
  const bytes = new Uint8Array(buffer);
  if (buffer.byteLength < 8 || String.fromCharCode(...bytes.subarray(0, 4)) !== MAGIC) {
    throw new ColumnsError("it does not start as columns do");
  }
  const headerLength = new Uint32Array(buffer, 4, 1)[0];
  const header = JSON.parse(utf8.decode(bytes.subarray(8, 8 + headerLength))) as Record<string, unknown>;
  if (!(member in header)) throw new ColumnsError(`the answer holds no ${member}`);
  return { header: header as T, dataStart: Math.ceil((8 + headerLength) / 8) * 8 };
}

/** The words of the host's first answer (a view out of bounds throws a RangeError). */
export function readWordColumns(buffer: ArrayBuffer): RecordColumns {
  const { header, dataStart } = answerOf<WordsHeader>(buffer, "words");
  return listOf(buffer, dataStart, header.words, "words");
}

/** The file's other members and its segments, from the host's second answer. */
export function readRestColumns(buffer: ArrayBuffer): Omit<ProjectColumns, "words"> {
  const { header, dataStart } = answerOf<RestHeader>(buffer, "segments");
  const [shellAt, shellBytes] = header.shell;
  const bytes = new Uint8Array(buffer);
  return {
    shellText: utf8.decode(bytes.subarray(dataStart + shellAt, dataStart + shellAt + shellBytes)),
    segments: listOf(buffer, dataStart, header.segments, "segments"),
  };
}

/** Both answers read. */
export function readProjectColumns(words: ArrayBuffer, rest: ArrayBuffer): ProjectColumns {
  return { words: readWordColumns(words), ...readRestColumns(rest) };
}

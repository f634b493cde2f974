// Long lists of flat records sent between threads as columns. A message copies a list of
// records one record at a time (about 2 µs a record in WebKit: a 50,000-word transcript
// with its segments took some 70 ms of the worker's time and 50 ms of the window's), while
// numbers in typed arrays are handed over without a copy and texts joined into one string
// are copied at once. The receiver rebuilds the records: the same members in the same
// order with the same values. A record with a member that is neither a number nor a text
// (null, true, an object or a list other than a run), or of more makes than MAX_SHAPES,
// travels as it is, in its place.

/** How a member travels: in a number column, a text column, or as a run of the flat list. */
export type MemberKind = "number" | "text" | "run";

/** The members of one make of record, in order, and how each travels. */
export interface RecordShape {
  keys: string[];
  kinds: MemberKind[];
}

export interface TextColumn {
  joined: string;
  /** Where each record's text ends in `joined` (a record without one: where the last ended). */
  ends: Uint32Array;
}

export interface RecordColumns {
  length: number;
  /** The makes of record; make 0 is a record sent as it is. */
  shapes: RecordShape[];
  /** Each record's make. */
  shapeOf: Uint8Array;
  /** By member name; a record's value sits at its index. */
  numbers: Map<string, Float64Array>;
  texts: Map<string, TextColumn>;
  /** For a run member: the first flat index and the length of each record's run. */
  runStarts: Uint32Array | null;
  runLengths: Uint32Array | null;
  /** The records of make 0, in order. */
  others: unknown[];
}

/**
 * A member of the records that lists, in order, records of another list sent as columns
 * before them (a segment's words, of the flat word list): sent as the run of that list's
 * records, the receiver gives it the very records it rebuilt for that list.
 */
export interface RunsOf {
  key: string;
  list: readonly unknown[];
  /** The list's own columns, which tell the members of each of its records. */
  columns: RecordColumns;
}

/** More makes than this and the records of the others travel as they are. */
const MAX_SHAPES = 255;

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const kindOfValue = (value: unknown): MemberKind | null =>
  typeof value === "number"
    ? "number"
    : typeof value === "string"
      ? "text"
      : Array.isArray(value)
        ? "run"
        : null;

/** `copy` has the members `keys` of `original`, in that order, with identical flat values. */
function sameFlatRecord(copy: unknown, original: Json, keys: readonly string[]): boolean {
  if (!isRecord(copy)) return false;
  let at = 0;
  for (const key in copy) {
    const value = copy[key];
    if (at >= keys.length || keys[at] !== key || value !== original[key]) return false;
    if (typeof value === "object" && value !== null) return false;
    at++;
  }
  return at === keys.length;
}

interface TextParts {
  parts: string[];
  ends: Uint32Array;
  size: number;
}

/** A make of record while encoding: where each member's values go. */
interface Plan {
  id: number;
  shape: RecordShape;
  keys: string[];
  /** The `typeof` of each member's values. */
  types: string[];
  hasRun: boolean;
  /** Per member: its number column, its text column, or null for the run. */
  targets: (Float64Array | TextParts | null)[];
}

/**
 * The columns of `records`. A member named `runs.key` travels as a run when it lists,
 * in order, records equal to those of `runs.list` from the running position on (the
 * count of the lists of the records before it); otherwise its record travels as it is.
 * O(records × members).
 */
export function toColumns(records: readonly unknown[], runs?: RunsOf): RecordColumns {
  const length = records.length;
  const shapes: RecordShape[] = [{ keys: [], kinds: [] }];
  const plans = new Map<string, Plan | null>();
  const shapeOf = new Uint8Array(length);
  const numbers = new Map<string, Float64Array>();
  const textParts = new Map<string, TextParts>();
  /** The same text columns, for the pass over every record. */
  const textList: TextParts[] = [];
  const runStarts = runs ? new Uint32Array(length) : null;
  const runLengths = runs ? new Uint32Array(length) : null;
  const others: unknown[] = [];
  let runPosition = 0;
  let last: Plan | null = null;

  const planFor = (record: Json): Plan | null => {
    const keys = Object.keys(record);
    const kinds: MemberKind[] = [];
    for (const key of keys) {
      const kind = kindOfValue(record[key]);
      if (kind === null || (kind === "run" && key !== runs?.key)) return null;
      kinds.push(kind);
    }
    const signature = JSON.stringify([keys, kinds]);
    if (plans.has(signature)) return plans.get(signature)!;
    // A member named __proto__ would set the rebuilt record's prototype.
    if (shapes.length > MAX_SHAPES || keys.includes("__proto__")) {
      plans.set(signature, null);
      return null;
    }
    const targets = keys.map((key, at) => {
      if (kinds[at] === "run") return null;
      if (kinds[at] === "number") {
        let column = numbers.get(key);
        if (!column) {
          column = new Float64Array(length);
          numbers.set(key, column);
        }
        return column;
      }
      let column = textParts.get(key);
      if (!column) {
        column = { parts: [], ends: new Uint32Array(length), size: 0 };
        textParts.set(key, column);
        textList.push(column);
      }
      return column;
    });
    const types = kinds.map((kind) => (kind === "number" ? "number" : kind === "text" ? "string" : "object"));
    const hasRun = kinds.includes("run");
    const plan: Plan = { id: shapes.length, shape: { keys, kinds }, keys, types, hasRun, targets };
    shapes.push(plan.shape);
    plans.set(signature, plan);
    return plan;
  };

  /** The run at `position` of the flat list holds records equal to `items`. */
  const isRun = (items: unknown[], position: number): boolean => {
    if (!runs || position + items.length > runs.list.length) return false;
    const { shapes: listShapes, shapeOf: listShapeOf } = runs.columns;
    for (let i = 0; i < items.length; i++) {
      const shape = listShapeOf[position + i];
      if (shape === 0) return false;
      if (!sameFlatRecord(items[i], runs.list[position + i] as Json, listShapes[shape].keys)) return false;
    }
    return true;
  };

  for (let i = 0; i < length; i++) {
    const record = records[i];
    let plan: Plan | null = null;
    if (isRecord(record)) {
      // Most records are of the last one's make; the check is written out for speed, as it
      // runs once per record in a worker that has not yet compiled it.
      if (last !== null) {
        const { keys, types } = last;
        let at = 0;
        for (const key in record) {
          if (at >= keys.length || keys[at] !== key || typeof record[key] !== types[at]) {
            at = -1;
            break;
          }
          at++;
        }
        if (at === keys.length) plan = last;
      }
      plan ??= planFor(record);
    }
    if (plan !== null) last = plan;
    const position = runPosition;
    const own = runs && isRecord(record) ? record[runs.key] : undefined;
    if (Array.isArray(own)) runPosition += own.length;
    // The check of the make above takes any object for the run member.
    if (plan !== null && plan.hasRun && !(Array.isArray(own) && isRun(own, position))) plan = null;

    if (plan === null) {
      others.push(record);
    } else {
      shapeOf[i] = plan.id;
      const { keys } = plan.shape;
      const fields = record as Json;
      for (let at = 0; at < keys.length; at++) {
        const target = plan.targets[at];
        const value = fields[keys[at]];
        if (target === null) {
          runStarts![i] = position;
          runLengths![i] = (value as unknown[]).length;
        } else if (target instanceof Float64Array) {
          target[i] = value as number;
        } else {
          target.parts.push(value as string);
          target.size += (value as string).length;
        }
      }
    }
    for (let at = 0; at < textList.length; at++) textList[at].ends[i] = textList[at].size;
  }

  const texts = new Map<string, TextColumn>();
  for (const [key, column] of textParts) texts.set(key, { joined: column.parts.join(""), ends: column.ends });
  return { length, shapes, shapeOf, numbers, texts, runStarts, runLengths, others };
}

/**
 * The columns of records `from` to `to` (exclusive) of `columns`, in buffers of their own:
 * rebuilt one after another and joined, the slices give the records the whole would.
 */
export function sliceColumns(columns: RecordColumns, from: number, to: number): RecordColumns {
  const { shapeOf, numbers, texts, runStarts, runLengths, others } = columns;
  let othersBefore = 0;
  for (let i = 0; i < from; i++) if (shapeOf[i] === 0) othersBefore++;
  let othersWithin = 0;
  for (let i = from; i < to; i++) if (shapeOf[i] === 0) othersWithin++;
  const slicedTexts = new Map<string, TextColumn>();
  for (const [key, { joined, ends }] of texts) {
    const first = from === 0 ? 0 : ends[from - 1];
    const own = ends.slice(from, to);
    for (let i = 0; i < own.length; i++) own[i] -= first;
    slicedTexts.set(key, { joined: joined.slice(first, to === 0 ? 0 : ends[to - 1]), ends: own });
  }
  const slicedNumbers = new Map<string, Float64Array>();
  for (const [key, values] of numbers) slicedNumbers.set(key, values.slice(from, to));
  return {
    length: to - from,
    shapes: columns.shapes,
    shapeOf: shapeOf.slice(from, to),
    numbers: slicedNumbers,
    texts: slicedTexts,
    runStarts: runStarts ? runStarts.slice(from, to) : null,
    runLengths: runLengths ? runLengths.slice(from, to) : null,
    others: others.slice(othersBefore, othersBefore + othersWithin),
  };
}

/** The buffers to hand over with the columns instead of copying them. */
export function transferablesOf(columns: RecordColumns): ArrayBuffer[] {
  const arrays = [
    columns.shapeOf,
    ...columns.numbers.values(),
    ...[...columns.texts.values()].map((text) => text.ends),
    columns.runStarts,
    columns.runLengths,
  ];
  return arrays.filter((array) => array !== null).map((array) => array.buffer as ArrayBuffer);
}

/**
 * The records again, those from `from` up to `to` (all by default), read in place; a run
 * member gets the records of `runList` (rebuilt from its columns first). Filled member by
 * member over all records of a make: each pass sets one member, so the engine sees one
 * name at a time, and each record still gets its members in order.
 */
export function fromColumns(
  columns: RecordColumns,
  runList: readonly unknown[] = [],
  from = 0,
  to = columns.length,
): unknown[] {
  const { shapes, shapeOf, numbers, texts, runStarts, runLengths, others } = columns;
  const records = new Array<Json>(to - from);
  const counts = new Uint32Array(shapes.length);
  let other = 0;
  for (let i = 0; i < from; i++) if (shapeOf[i] === 0) other++;
  for (let i = from; i < to; i++) {
    const shape = shapeOf[i];
    counts[shape]++;
    records[i - from] = shape === 0 ? (others[other++] as Json) : {};
  }
  for (let shape = 1; shape < shapes.length; shape++) {
    const members = shapes[shape];
    const indexes = new Uint32Array(counts[shape]);
    let count = 0;
    for (let i = from; i < to; i++) if (shapeOf[i] === shape) indexes[count++] = i;
    members.keys.forEach((key, at) => {
      const kind = members.kinds[at];
      if (kind === "number") {
        const values = numbers.get(key);
        if (!values) throw new Error(`The records' member ${key} has no column`);
        for (let n = 0; n < count; n++) records[indexes[n] - from][key] = values[indexes[n]];
      } else if (kind === "text") {
        const values = texts.get(key);
        if (!values) throw new Error(`The records' member ${key} has no column`);
        const { joined, ends } = values;
        for (let n = 0; n < count; n++) {
          const i = indexes[n];
          records[i - from][key] = joined.slice(i === 0 ? 0 : ends[i - 1], ends[i]);
        }
      } else {
        if (!runStarts || !runLengths) throw new Error(`The records' member ${key} has no column`);
        for (let n = 0; n < count; n++) {
          const i = indexes[n];
          records[i - from][key] = runList.slice(runStarts[i], runStarts[i] + runLengths[i]);
        }
      }
    });
  }
  return records;
}

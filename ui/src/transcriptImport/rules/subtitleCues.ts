// Readers for SubRip (.srt) and WebVTT (.vtt) subtitle files: each gives the file's cues
// as plain text with their times in seconds. Styling (HTML-like tags, WebVTT classes and
// voices, ASS override blocks such as {\an8}) is removed; a WebVTT voice becomes the
// cue's speaker. A file that cannot be read as a whole is refused with a
// TranscriptFileError naming the line at fault, never read halfway.

export class TranscriptFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "TranscriptFileError";
  }
}

export interface SubtitleCue {
  start: number;
  end: number;
  /** The cue's lines joined with spaces, styling removed. */
  text: string;
  speaker?: string;
}

interface Block {
  /** 1-based line number of the block's first line. */
  firstLine: number;
  lines: string[];
}

/** Splits text into blocks at blank lines, after removing a byte-order mark and CR line ends. */
function blocksOf(text: string): Block[] {
  const lines = text.replace(/^\uFEFF/, "").split(/\r\n|\r|\n/);
  const blocks: Block[] = [];
  let current: Block | null = null;
  lines.forEach((line, index) => {
    if (line.trim() === "") {
      current = null;
      return;
    }
    if (current === null) {
      current = { firstLine: index + 1, lines: [] };
      blocks.push(current);
    }
    current.lines.push(line);
  });
  return blocks;
}

// Hours are optional in WebVTT and tolerated in SubRip; the fraction may use "," or ".".
const TIMESTAMP = /^(?:(\d+):)?(\d{1,2}):(\d{1,2})[,.](\d{1,3})$/;

function parseTimestamp(text: string, lineNumber: number): number {
  const match = TIMESTAMP.exec(text.trim());
  if (match) {
    const [, hours = "0", minutes, seconds, fraction] = match;
    if (Number(minutes) < 60 && Number(seconds) < 60) {
      return Number(hours) * 3600 + Number(minutes) * 60 + Number(seconds) + Number(`0.${fraction}`);
    }
  }
  throw new TranscriptFileError(`line ${lineNumber}: "${text.trim()}" is not a valid timestamp`);
}

/** Reads "start --> end [settings]"; the settings (WebVTT position, SubRip X1: …) are ignored. */
function parseTiming(line: string, lineNumber: number): { start: number; end: number } {
  const [left, right = ""] = line.split("-->");
  const endText = right.trim().split(/\s+/)[0] ?? "";
  const start = parseTimestamp(left, lineNumber);
  const end = parseTimestamp(endText, lineNumber);
  if (end < start) {
    throw new TranscriptFileError(`line ${lineNumber}: the cue ends before it starts (${line.trim()})`);
  }
  return { start, end };
}

const ENTITIES: Readonly<Record<string, string>> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: " ",
  lrm: "",
  rlm: "",
};

function decodeEntities(text: string): string {
  return text
    .replace(/&#x([0-9a-f]+);/gi, (_, hex: string) => String.fromCodePoint(parseInt(hex, 16)))
    .replace(/&#(\d+);/g, (_, decimal: string) => String.fromCodePoint(Number(decimal)))
    .replace(/&([a-z]+);/gi, (whole, name: string) => ENTITIES[name.toLowerCase()] ?? whole);
}

/** The cue's plain text: styling removed, lines joined, spaces collapsed. */
function plainText(lines: readonly string[]): string {
  const joined = lines
    .join(" ")
    .replace(/\{\\[^}]*\}/g, "") // ASS override blocks: {\an8}, {\i1}
    .replace(/\\[Nn]/g, " ") // ASS hard line breaks
    .replace(/<[^>]*>/g, ""); // <i>, <b>, <font …>, <c.x>, <v Name>, <00:00:01.000>
  return decodeEntities(joined).replace(/\s+/g, " ").trim();
}

function voiceOf(lines: readonly string[]): string | undefined {
  const match = /<v(?:\.[^\s>]*)?\s+([^>]+)>/.exec(lines.join(" "));
  return match ? match[1].trim() : undefined;
}

/** Reads a block that holds a cue: an optional id line, the timing line, the text lines. */
function readCue(block: Block): SubtitleCue | null {
  const timingIndex = block.lines.findIndex((line) => line.includes("-->"));
  if (timingIndex !== 0 && timingIndex !== 1) {
    throw new TranscriptFileError(
      `line ${block.firstLine}: expected a cue timing such as "00:00:01,000 --> 00:00:02,500"`,
    );
  }
  const { start, end } = parseTiming(block.lines[timingIndex], block.firstLine + timingIndex);
  const payload = block.lines.slice(timingIndex + 1);
  const text = plainText(payload);
  if (text === "") return null;
  const speaker = voiceOf(payload);
  return speaker === undefined ? { start, end, text } : { start, end, text, speaker };
}

/** The cues of a SubRip file, in file order. */
export function parseSrt(text: string): SubtitleCue[] {
  return blocksOf(text).flatMap((block) => readCue(block) ?? []);
}

const VTT_SKIPPED_BLOCK = /^(NOTE|STYLE|REGION)([ \t]|$)/;

/** The cues of a WebVTT file, in file order; comments, styles and regions are skipped. */
export function parseVtt(text: string): SubtitleCue[] {
  const [header, ...blocks] = blocksOf(text);
  if (!header || !/^WEBVTT([ \t]|$)/.test(header.lines[0])) {
    throw new TranscriptFileError('line 1: a WebVTT file must begin with "WEBVTT"');
  }
  // A header block may run straight into the first cue when the blank line is missing.
  const headerCue = header.lines.findIndex((line) => line.includes("-->"));
  const cueBlocks =
    headerCue > 0
      ? [{ firstLine: header.firstLine + headerCue - 1, lines: header.lines.slice(headerCue - 1) }, ...blocks]
      : blocks;
  return cueBlocks.flatMap((block) => {
    if (VTT_SKIPPED_BLOCK.test(block.lines[0])) return [];
    return readCue(block) ?? [];
  });
}

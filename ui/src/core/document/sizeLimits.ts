// The sizes a read project file or autosave snapshot may have. A file is only data someone
// handed over: a media path of 100 MB once took the page to 12 GB while the views laid it
// out. Every read document passes these checks before anything shows it, and one beyond a
// limit is refused with the member that is too large named.

/** A path's longest length in UTF-8 bytes (Linux's PATH_MAX). */
export const MAX_PATH_BYTES = 4096;
/** A word's longest text, in characters. */
export const MAX_WORD_CHARACTERS = 1000;
/** Any other text's longest length, in characters (a segment's text, a label, a language). */
export const MAX_TEXT_CHARACTERS = 100_000;
/** The most items in any list: words, segments, each kind of zone, markers, clips. */
export const MAX_LIST_ITEMS = 500_000;
/** The deepest nesting of records and lists. */
export const MAX_DEPTH = 32;

const utf8 = new TextEncoder();

const isPathKey = (key: string) => key === "path" || key.endsWith("Path");

/** The limit a text under `key` has, and the unit it is counted in. */
function textLimit(key: string, inWord: boolean): { most: number; unit: string } {
  if (isPathKey(key)) return { most: MAX_PATH_BYTES, unit: "bytes" };
  if (inWord && key === "word") return { most: MAX_WORD_CHARACTERS, unit: "characters" };
  return { most: MAX_TEXT_CHARACTERS, unit: "characters" };
}

const counted = (value: number) => value.toLocaleString("en-US");

/** Throws when the list of `length` items at `where` is longer than any list may be. */
export function checkListLength(where: string, length: number): void {
  if (length > MAX_LIST_ITEMS)
    throw new Error(`${where} is too large: ${counted(length)} items, at most ${counted(MAX_LIST_ITEMS)}`);
}

function checkText(where: string, key: string, text: string, inWord: boolean): void {
  const { most, unit } = textLimit(key, inWord);
  // A path's bytes are at least its UTF-16 units: a long text is refused without encoding it.
  const length = text.length > most || unit === "characters" ? text.length : utf8.encode(text).length;
  if (length > most)
    throw new Error(`${where} is too long: ${counted(length)} ${unit}, at most ${counted(most)}`);
}

/**
 * Throws "… is too long" / "… is too large" / "… is nested too deeply" for the first member
 * of a read document beyond its limit; a document within them passes unchanged.
 */
export function checkDocumentSizes(document: unknown): void {
  const visit = (value: unknown, where: string, key: string, depth: number, inWord: boolean): void => {
    if (typeof value === "string") {
      checkText(where, key, value, inWord);
      return;
    }
    if (typeof value !== "object" || value === null) return;
    if (depth > MAX_DEPTH) throw new Error(`${where} is nested too deeply: at most ${MAX_DEPTH} levels`);
    if (Array.isArray(value)) {
      checkListLength(where, value.length);
      // The items of a list named "words" are words, whose "word" member is a word's text.
      const words = key === "words";
      for (let index = 0; index < value.length; index += 1)
        visit(value[index], `${where}[${index}]`, key, depth + 1, words);
      return;
    }
    for (const [member, item] of Object.entries(value)) {
      checkText(`${where ? `${where}.` : ""}${member} (the member's name)`, "", member, false);
      visit(item, where ? `${where}.${member}` : member, member, depth + 1, inWord && member === "word");
    }
  };
  visit(document, "", "", 0, false);
}

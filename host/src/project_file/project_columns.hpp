#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// A project file's transcript, made ready for the page: its words and segments as columns
// (numbers in the narrowest arrays that hold them exactly, texts joined) and the rest of the
// file as JSON text. The page then neither decompresses nor parses the whole text (12 MB for
// a five-hour recording), nor turns 100,000 records into columns itself; it reads numbers
// and joined texts straight from the answer.
//
// Only a plain transcript is answered this way: every record an object whose members are
// numbers and texts (and a segment's words, the same records as a run of the flat list). Any
// other file, valid or not, gets no columns, and the page parses its text as before, so every
// file reads exactly as the page's own JSON parser reads it.
//
// The transcript goes in two answers, so that the page rebuilds the words while the host
// reads the segments: the words as soon as they are read, then the rest of the file. Each
// answer (native byte order): "QPC2", the header's length (32 bits), the header (JSON),
// zero bytes to a multiple of 8, then the data: the arrays (and the shell's text), each at a
// multiple of 8 from the data's start, where the header's offsets count from. The headers:
//   {"words": list}
//   {"shell": [offset, bytes], "segments": list}   the shell: the file with "words" and
//                                                  "segments" as []
//   list: {"length": records,
//          "shapes": [{"keys": [...], "kinds": ["number" | "text" | "run", ...]}, ...],
//          "shapeOf": offset | null,               one byte per record: its shape (never 0);
//                                                  null where every record is of shape 1
//          "numbers": [[key, offset, encoding], ...],   per record (0 where it has none), in
//                                                  the first encoding that gives back every
//                                                  value exactly: "i16/1000" 16-bit whole
//                                                  thousandths, "d16/1000" the same as 16-bit
//                                                  differences from the record before (the
//                                                  first from 0), "i32/1000", "f32", "f64"
//          "texts": [[key, lengths, offset, bytes, encoding], ...],   UTF-8 joined; per record
//                                                  its length in UTF-16 code units as the page
//                                                  counts them: "u8 lengths", "u16 lengths",
//                                                  or "u32 ends" (where each text ends)
//          "runs": [starts, lengths] | null}       32 bits per record: a segment's words
//   Shape 0 stands for a record sent as it is; this answer has none.

namespace quillora::project_file {

/** The capacity a text should have after its bytes, so the parser reads it without a copy. */
inline constexpr std::size_t kParserRoom = 64;

/** Receives the words' answer, once they are read. */
using WordsRead = std::function<void(std::string)>;

/**
 * Reads `text` (which may have spare capacity for the parser): hands `words_read` the words'
 * answer, then returns the rest's. None for a file the page must parse, also when the words
 * were handed over already (a later member is not plain).
 */
std::optional<std::string> project_columns(const std::string& text, const WordsRead& words_read);

}  // namespace quillora::project_file

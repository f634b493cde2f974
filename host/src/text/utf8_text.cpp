/*
 * Checks, repairs and trims UTF-8 with one shared decoder step, `next_sequence`. Each caller walks
 * the text by the length that step returns, which is at least 1 even for bad bytes, so the loops
 * always advance. `first_invalid_byte` stops at the first bad sequence, while `lossy` replaces it
 * and goes on. `decode` does no checking and relies on `next_sequence` having accepted the bytes
 * first.
 */
#include "text/utf8_text.hpp"

#include <array>
#include <cstdint>

namespace quillora::utf8 {
namespace {

struct Sequence {
  std::size_t length;  // bytes of the character, or of the ill-formed subpart to replace (at least 1)
  bool valid;
};

// Reads the sequence at `at` following the Unicode table of well-formed byte sequences; an
// ill-formed one is reported with its maximal subpart so that it becomes a single U+FFFD.
Sequence next_sequence(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {1, true};
  std::size_t trailing = 0;
  // The range allowed for the second byte. Some lead bytes narrow it below; later bytes may be
  // anything from 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
  } else if (lead == 0xE0) {
    trailing = 2;
    // A smaller second byte would spell a character that fits in two bytes (an overlong form).
    low = 0xA0;
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    trailing = 2;
  } else if (lead == 0xED) {
    trailing = 2;
    // ED A0 and above would encode the surrogates, U+D800 to U+DFFF.
    high = 0x9F;
  } else if (lead == 0xF0) {
    trailing = 3;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    trailing = 3;
  } else if (lead == 0xF4) {
    trailing = 3;
    // F4 90 and above would lie past U+10FFFF, the last code point.
    high = 0x8F;
  } else {
    // A stray continuation byte, C0, C1, or F5 and above: none can start a character.
    return {1, false};
  }
  for (std::size_t k = 1; k <= trailing; ++k) {
    // Text cut off inside a character: E2 82 at the end stops at k = 2, so both bytes become one
    // replacement.
    if (at + k >= bytes.size()) return {k, false};
    const auto byte = static_cast<unsigned char>(bytes[at + k]);
    const unsigned char min = k == 1 ? low : 0x80;
    const unsigned char max = k == 1 ? high : 0xBF;
    if (byte < min || byte > max) return {k, false};
  }
  return {trailing + 1, true};
}

bool is_white_space(std::uint32_t c) {
  // The characters with the Unicode White_Space property.
  static constexpr std::array<std::uint32_t, 9> singles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                           0x2029, 0x202F, 0x205F, 0x3000};
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  for (std::uint32_t single : singles) {
    if (c == single) return true;
  }
  return false;
}

std::uint32_t decode(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  // The mask drops the length bits of the lead byte. For E2 82 AC it is 0xFF >> 4 = 0x0F, leaving
  // 2; the loop then gives 0x82 and 0x20AC.
  std::uint32_t value = lead & (0xFF >> (character.size() + 1));
  for (std::size_t k = 1; k < character.size(); ++k) {
    value = (value << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
  }
  return value;
}

}  // namespace

std::optional<std::size_t> first_invalid_byte(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Sequence sequence = next_sequence(bytes, at);
    if (!sequence.valid) return at;
    at += sequence.length;
  }
  return std::nullopt;
}

std::string lossy(std::string_view bytes) {
  if (!first_invalid_byte(bytes)) return std::string(bytes);
  std::string text;
  // A replacement takes three bytes, so one bad byte adds two; the spare 16 cover eight of them
  // before the string must grow.
  text.reserve(bytes.size() + 16);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Sequence sequence = next_sequence(bytes, at);
    if (sequence.valid) {
      text.append(bytes.substr(at, sequence.length));
    } else {
      text.append("\xEF\xBF\xBD");
    }
    at += sequence.length;
  }
  return text;
}

std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    const Sequence first = next_sequence(text, 0);
    if (!first.valid || !is_white_space(decode(text.substr(0, first.length)))) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const std::string_view last = text.substr(start);
    const Sequence sequence = next_sequence(text, start);
    // The length check stops at stray continuation bytes: in 20 80 the step back reaches the
    // space, but its sequence is one byte and `last` is two, so nothing is cut.
    if (!sequence.valid || sequence.length != last.size() || !is_white_space(decode(last))) break;
    text.remove_suffix(last.size());
  }
  return text;
}

}  // namespace quillora::utf8

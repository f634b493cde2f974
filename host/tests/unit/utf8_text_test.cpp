/*
 * Checks the repair, validation and trimming of UTF-8 text on short byte strings.
 */
#include "text/utf8_text.hpp"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(Utf8Text, ReplacesEachIllFormedSubsequenceOnce) {
  EXPECT_EQ(utf8::lossy("plain é"), "plain é");
  // The literal is split because a hex escape would otherwise take the b as a further digit.
  EXPECT_EQ(utf8::lossy("a\xff"
                        "b"),
            "a\uFFFD"
            "b");
  // A truncated three-byte sequence is one replacement; a stray continuation byte is another.
  EXPECT_EQ(utf8::lossy("\xE2\x82"
                        "x\x80"),
            "\uFFFDx\uFFFD");
  EXPECT_EQ(utf8::lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD") << "surrogates are not UTF-8";
  // The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(utf8::lossy(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  // C3 needs a continuation byte and "(" is none, so the index is that of C3.
  EXPECT_EQ(utf8::first_invalid_byte("ok\xC3("), 2u);
  EXPECT_FALSE(utf8::first_invalid_byte("\xF0\x9F\x8E\xAC"));
}

TEST(Utf8Text, TrimsUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(utf8::trim(" \t\r\n{}\n\n"), "{}");
  EXPECT_EQ(utf8::trim("\u00A0\u3000x y\u2028"), "x y");
  EXPECT_EQ(utf8::trim("  "), "");
  EXPECT_EQ(utf8::trim("é"), "é");
}

}  // namespace
}  // namespace quillora

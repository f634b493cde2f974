/*
 * Pins the text of a double as the fewest digits that read back to the same value, written without
 * an exponent: 1e-7 gives 0.0000001, and 0.1 + 0.2 needs 17 digits.
 */
#include "ai_provider/decimal_text.hpp"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(PlainDecimal, WritesTheShortestTextWithoutAnExponent) {
  using ai_provider::plain_decimal;
  EXPECT_EQ(plain_decimal(0.3), "0.3");
  EXPECT_EQ(plain_decimal(1.0), "1");
  EXPECT_EQ(plain_decimal(0.0), "0");
  EXPECT_EQ(plain_decimal(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(plain_decimal(1e-7), "0.0000001");
  EXPECT_EQ(plain_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(plain_decimal(-1.5), "-1.5");
}

}  // namespace
}  // namespace quillora

/*
 * Checks that a sealed text opens with its key and no longer does after one character has changed.
 */
#include "secrets/protected_text.hpp"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(ProtectedText, TamperedTextsDoNotOpen) {
  ASSERT_TRUE(protection::crypto_ready());
  protection::SecretKey key;
  protection::generate_key(key);
  std::string sealed = protection::seal("provider key", key);
  ASSERT_EQ(protection::open(sealed, key), "provider key");
  // Picks a character that differs from the present one, so the text really changes.
  sealed[60] = sealed[60] == '0' ? '1' : '0';
  EXPECT_FALSE(protection::open(sealed, key).has_value());
  EXPECT_FALSE(protection::looks_sealed(sealed.substr(0, 79)));
}

}  // namespace
}  // namespace quillora

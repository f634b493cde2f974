/*
 * Checks encrypt_string and decrypt_string, which turn text into lower-case hex and back using a
 * key from the keyring. Text that does not open under that key is read as plain hex-encoded UTF-8,
 * and several tests pin down this second path and its errors. Two tests go beyond the commands:
 * one seals with a foreign key through the protection functions, the other runs in a child process
 * with no reachable secret store.
 */
#include "functional/command_support.hpp"
#include "secrets/protected_text.hpp"

#include <cstdio>

namespace quillora {
namespace {

using namespace testing_support;

// An empty text passes too, so the test using this also checks the length.
bool is_lower_hex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

// These run against the unlocked login keyring of the test session.
TEST(ProtectedText, RoundTripsThroughTheKeyringKey) {
  // The length 10 keeps the NUL and what follows it; without it the text would end at "nul".
  const std::string texts[] = {"sk-live-123", "", "clé · 鍵 · 🔑", std::string("nul\0inside", 10)};
  for (const std::string& plain : texts) {
    const Outcome sealed = invoke("encrypt_string", {{"data", plain}});
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    const auto text = sealed.value().get<std::string>();
    EXPECT_TRUE(is_lower_hex(text)) << text;
    // Hex doubles the bytes: the empty text still gives 2 * (24 + 0 + 16) = 80 digits, and
    // "sk-live-123" gives 2 * 51 = 102.
    EXPECT_EQ(text.size(), 2 * (24 + plain.size() + 16)) << "nonce, cipher text and tag";
    EXPECT_EQ(invoke("decrypt_string", {{"encrypted", text}}).value(), plain);
  }
}

TEST(ProtectedText, SealingTwiceGivesDifferentTexts) {
  const Json first = invoke("encrypt_string", {{"data", "same key"}}).value();
  const Json second = invoke("encrypt_string", {{"data", "same key"}}).value();
  // Equal texts must not be recognisable by equal results, so no caller may compare sealed texts
  // to compare their contents.
  EXPECT_NE(first, second);
  EXPECT_EQ(invoke("decrypt_string", {{"encrypted", second}}).value(), "same key");
}

struct PlainCase {
  const char* input;
  const char* answer;  // nullptr: fails
  const char* error;
};

TEST(ProtectedText, ReadsThePlainForm) {
  // Digits of either case are accepted. "6é0" is four bytes long, so it passes the check for an
  // odd length and fails at the letter instead. "ff" is valid hex, but its byte 0xff cannot occur
  // in UTF-8.
  const PlainCase cases[] = {
      {"6869", "hi", nullptr},
      {"4869", "Hi", nullptr},
      {"4A4b", "JK", nullptr},
      {"", "", nullptr},
      {"c3a9", "é", nullptr},
      {"686", nullptr, "decrypt error: Odd number of digits"},
      {"zz", nullptr, "decrypt error: Invalid character 'z' at position 0"},
      {"6é0", nullptr, "decrypt error: Invalid character 'é' at position 1"},
      {"ff", nullptr, "utf8 error: invalid utf-8 sequence at byte 0"},
  };
  for (const PlainCase& c : cases) {
    const Outcome outcome = invoke("decrypt_string", {{"encrypted", c.input}});
    if (c.answer != nullptr) {
      EXPECT_EQ(outcome.value(), c.answer) << c.input;
    } else {
      EXPECT_EQ(outcome.error(), c.error) << c.input;
    }
  }
}

TEST(ProtectedText, ATextSealedUnderAnotherKeyIsReadAsThePlainForm) {
  ASSERT_TRUE(protection::crypto_ready());
  protection::SecretKey other;
  protection::generate_key(other);
  // The result has the right form, 24 + 6 + 16 bytes in hex, so only the key tells it apart from a
  // text of this session.
  const std::string foreign = protection::seal("secret", other);
  // Opening with a key other than the sealing one yields no value, which is what sends
  // decrypt_string to the plain form.
  EXPECT_FALSE(protection::open(foreign, protection::SecretKey()).has_value());
  // Random bytes are almost never UTF-8; the text is then refused rather than answered wrongly.
  const Outcome outcome = invoke("decrypt_string", {{"encrypted", foreign}});
  ASSERT_FALSE(outcome.ok());
  // Only the prefix is fixed, because the position of the first bad byte differs from run to run.
  EXPECT_EQ(outcome.error().rfind("utf8 error: ", 0), 0u) << outcome.error();
}

TEST(ProtectedTextDeathTest, AnUnreachableStoreFailsSealingButStillReadsThePlainForm) {
  // This style starts the test binary again for the child, so the child does not inherit threads
  // or a store connection from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, so the changed bus address does not reach other tests. The child
  // exits with 0 only if sealing failed and "6869" was still read as "hi"; the pattern then checks
  // the sealing error it printed to stderr.
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillora-bus", 1);
        const Outcome sealed = invoke("encrypt_string", {{"data", "k"}});
        const Outcome plain = invoke("decrypt_string", {{"encrypted", "6869"}});
        std::fprintf(stderr, "%s\n", sealed.ok() ? "sealed without a store" : sealed.error().c_str());
        std::_Exit(!sealed.ok() && plain.ok() && plain.value() == "hi" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^Secret store unavailable: .+");
}

}  // namespace
}  // namespace quillora

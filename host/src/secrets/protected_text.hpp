#pragma once
// Protected texts: secret settings sealed with XChaCha20-Poly1305 under a per-user key, written as
// lowercase hexadecimal of nonce, cipher text and tag. Older settings may hold the plain form: the
// hexadecimal of the text's own bytes, which is still read.

#include "commands/result.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::protection {

inline constexpr std::size_t kKeyBytes = 32;

// Key material that is wiped when it goes out of scope; never copied.
class SecretKey {
 public:
  SecretKey();  // all zero; fill with `bytes()`
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey();

  unsigned char* bytes() { return bytes_.data(); }
  const unsigned char* bytes() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kKeyBytes> bytes_{};
};

// Initialises libsodium; false when it cannot be used.
[[nodiscard]] bool crypto_ready();

// A fresh random key.
void generate_key(SecretKey& key);

// Seals the bytes with a fresh random nonce; two calls never give the same text.
[[nodiscard]] std::string seal(std::string_view plain, const SecretKey& key);

// Whether the text can be a sealed text: even length, hex digits only, long enough for the nonce
// and tag.
[[nodiscard]] bool looks_sealed(std::string_view text);

// The bytes sealed in `text`, or nothing when it does not open under this key.
[[nodiscard]] std::optional<std::string> open(std::string_view text, const SecretKey& key);

// Reads the plain form: two hex digits (either case) per byte. Fails with "Odd number of digits"
// or "Invalid character 'z' at position 0".
[[nodiscard]] Result<std::string> decode_plain(std::string_view text);

}  // namespace quillora::protection

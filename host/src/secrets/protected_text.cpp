/*
 * Turns secret bytes into hexadecimal text and back with libsodium. Sealing and opening share one
 * buffer layout and the same associated data, so a change to either must be made on both sides or
 * stored texts stop opening. Opening tests digits and length before it converts anything, while
 * the plain form is decoded without a key. libsodium has to be initialised through crypto_ready
 * before keys are made or texts sealed.
 */
#include "secrets/protected_text.hpp"

#include <sodium.h>

#include <vector>

namespace quillora::protection {
namespace {

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header states the key size without including sodium.h; a mismatch stops the build here.
static_assert(kKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// Binds sealed texts to their purpose, so a cipher text made for something else never opens here.
constexpr std::string_view kAssociatedData = "com.quillora.app protected text v1";

const unsigned char* associated_data() { return reinterpret_cast<const unsigned char*>(kAssociatedData.data()); }

// Gives 0 to 15, or -1 for a character that is no hex digit: 'b' gives 11. Callers rule out -1
// before they combine two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string to_hex(const std::vector<unsigned char>& bytes) {
  // sodium_bin2hex also writes a closing zero, so 3 bytes need 7 characters, and pop_back leaves
  // the 6 digits.
  std::string text(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.pop_back();
  return text;
}

}  // namespace

SecretKey::SecretKey() = default;
// Unlike a plain fill, sodium_memzero is not optimised away although the bytes are never read
// again.
SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

bool crypto_ready() {
  // sodium_init runs once and its answer is kept, a failure included.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

void generate_key(SecretKey& key) { crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes()); }

std::string seal(std::string_view plain, const SecretKey& key) {
  std::vector<unsigned char> sealed(kNonceBytes + plain.size() + kTagBytes);
  // The nonce goes in front unencrypted, because open needs it to decrypt. It must not repeat
  // under one key.
  randombytes_buf(sealed.data(), kNonceBytes);
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      sealed.data() + kNonceBytes, &sealed_length, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      associated_data(), kAssociatedData.size(), nullptr, sealed.data(), key.bytes());
  sealed.resize(kNonceBytes + sealed_length);
  return to_hex(sealed);
}

bool looks_sealed(std::string_view text) {
  // The shortest sealed text, that of an empty string, has 2 * (24 + 16) = 80 digits. This bound
  // also keeps the size subtraction in open from wrapping below zero.
  if (text.size() % 2 != 0 || text.size() < 2 * (kNonceBytes + kTagBytes)) return false;
  for (char c : text) {
    if (hex_value(c) < 0) return false;
  }
  return true;
}

std::optional<std::string> open(std::string_view text, const SecretKey& key) {
  if (!looks_sealed(text)) return std::nullopt;
  std::vector<unsigned char> sealed(text.size() / 2);
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    sealed[i] = static_cast<unsigned char>(hex_value(text[2 * i]) * 16 + hex_value(text[2 * i + 1]));
  }
  std::string plain(sealed.size() - kNonceBytes - kTagBytes, '\0');
  unsigned long long plain_length = 0;
  const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &plain_length, nullptr, sealed.data() + kNonceBytes,
      sealed.size() - kNonceBytes, associated_data(), kAssociatedData.size(), sealed.data(), key.bytes());
  // A wrong key, a changed byte or other associated data all fail the tag check and end here, with
  // no partial text returned.
  if (result != 0) return std::nullopt;
  plain.resize(plain_length);
  return plain;
}

Result<std::string> decode_plain(std::string_view text) {
  if (text.size() % 2 != 0) return Result<std::string>::failure("Odd number of digits");
  // Every digit is checked before decoding starts, so the loop below can combine pairs unchecked:
  // "4f" becomes 4 * 16 + 15 = 79. An empty text passes and gives an empty result.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hex_value(text[i]) < 0) {
      // Name the whole character, not one byte of it, so the message stays valid text.
      std::size_t end = i + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      return Result<std::string>::failure("Invalid character '" + std::string(text.substr(i, end - i)) +
                                          "' at position " + std::to_string(i));
    }
  }
  std::string bytes(text.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(hex_value(text[2 * i]) * 16 + hex_value(text[2 * i + 1]));
  }
  return bytes;
}

}  // namespace quillora::protection

#pragma once
// UTF-8 helpers for text that crosses the host's edges: script output, decrypted bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::utf8 {

// Position of the first byte that does not start a well-formed UTF-8 sequence, or nothing when
// the whole text is valid. NUL bytes are valid characters.
[[nodiscard]] std::optional<std::size_t> first_invalid_byte(std::string_view bytes);

// The bytes as text, each ill-formed subsequence replaced by U+FFFD.
[[nodiscard]] std::string lossy(std::string_view bytes);

// The text without Unicode white space at either end. Expects valid UTF-8.
[[nodiscard]] std::string_view trim(std::string_view text);

}  // namespace quillora::utf8

#pragma once
// Whole-file writes that never leave a half-written file behind: the contents go to a temporary
// file in the target's folder, are flushed to disk and then renamed over the target.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// Returns nothing on success, or the reason the write failed (the target is then unchanged).
[[nodiscard]] std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                               std::string_view contents);

// Reads a whole file; nothing and `error` set when it cannot be read.
[[nodiscard]] std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& error);

}  // namespace quillora

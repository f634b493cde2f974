#pragma once
// Whole-file writes that never leave a half-written file behind: the contents go to a temporary
// file in the target's folder (".<name>.tmp-XXXXXX"), are flushed to disk and then renamed over
// the target. A temporary file left by a writer that was killed is removed by the next write to
// the same target.

#include "commands/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

// Fails with the reason the write failed (the target is then unchanged).
[[nodiscard]] Result<> write_file_atomically(const std::filesystem::path& target, std::string_view contents);

// The name a temporary file of a write to `target` has: ".<name>.tmp-" and six characters.
[[nodiscard]] bool is_temporary_file_of(const std::filesystem::path& candidate, const std::filesystem::path& target);

// The largest file the page's reads take in whole: a project of a five-hour recording is some
// 12 MB, and a file someone made far larger would only take the page's memory.
inline constexpr std::size_t kMostReadBytes = 256 * 1024 * 1024;

// Reads a whole file; fails with the reason when it cannot be read or holds more than `most` bytes.
[[nodiscard]] Result<std::string> read_whole_file(const std::filesystem::path& path, std::size_t most = kMostReadBytes);

}  // namespace quillora

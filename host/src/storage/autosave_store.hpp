#pragma once
// The autosave snapshot: "autosave.json" in the per-user data directory. The folder is never
// created here (the web view's storage creates it); writes replace the file whole through a
// temporary file, so a failed write leaves the previous snapshot intact.

#include "commands/outcome.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillora::autosave {

inline constexpr const char* kFileName = "autosave.json";

// Each takes the per-user data directory, or nothing when none can be determined.
[[nodiscard]] Outcome read(const std::optional<std::filesystem::path>& data_dir);
[[nodiscard]] Outcome write(const std::optional<std::filesystem::path>& data_dir, std::string_view data);
[[nodiscard]] Outcome remove(const std::optional<std::filesystem::path>& data_dir);

}  // namespace quillora::autosave

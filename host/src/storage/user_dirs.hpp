#pragma once
// Per-user directories of the application, looked up from the environment on every call.

#include <filesystem>
#include <optional>
#include <string>

namespace quillora::user_dirs {

namespace fs = std::filesystem;

// XDG_DATA_HOME (when absolute) or ~/.local/share, joined with the application identifier.
// Nothing when neither the variable nor a home directory is available.
[[nodiscard]] std::optional<fs::path> data_dir(const std::string& identifier);
// XDG_CACHE_HOME (when absolute) or ~/.cache, joined with the identifier.
[[nodiscard]] std::optional<fs::path> cache_dir(const std::string& identifier);
// XDG_CONFIG_HOME (when absolute) or ~/.config, joined with the identifier.
[[nodiscard]] std::optional<fs::path> config_dir(const std::string& identifier);
// XDG_STATE_HOME (when absolute) or ~/.local/state, joined with the identifier and "logs".
[[nodiscard]] std::optional<fs::path> log_dir(const std::string& identifier);
// HOME, or the password database's entry when HOME is unset or empty.
[[nodiscard]] std::optional<fs::path> home_dir();

}  // namespace quillora::user_dirs

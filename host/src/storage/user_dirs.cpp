/*
 * Works out the per-user directories from the environment, with the home directory as the
 * fallback. Each lookup takes its base from `base_dir`, which asks `home_dir` only when the XDG
 * variable gives no usable path, then appends the identifier. Nothing is cached or created on
 * disk.
 */
#include "storage/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillora::user_dirs {
namespace {

std::optional<fs::path> base_dir(const char* variable, const fs::path& home_relative) {
  if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
    fs::path path(value);
    // A relative value counts as unset: XDG_DATA_HOME="data" still gives ~/.local/share.
    if (path.is_absolute()) return path;
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / home_relative;
}

}  // namespace

std::optional<fs::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home);
  // `getpwuid` returns storage that a later call may overwrite, so the path is copied out at once.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return fs::path(entry->pw_dir);
  }
  return std::nullopt;
}

std::optional<fs::path> data_dir(const std::string& identifier) {
  auto base = base_dir("XDG_DATA_HOME", fs::path(".local") / "share");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<fs::path> cache_dir(const std::string& identifier) {
  auto base = base_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<fs::path> config_dir(const std::string& identifier) {
  auto base = base_dir("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<fs::path> log_dir(const std::string& identifier) {
  auto base = base_dir("XDG_STATE_HOME", fs::path(".local") / "state");
  if (!base) return std::nullopt;
  return *base / identifier / "logs";
}

}  // namespace quillora::user_dirs

#pragma once
// The file-system service of the window: whole UTF-8 text files, read and written only inside
// the user's home tree and the application's own folders.

#include "commands/outcome.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::file_access {

namespace fs = std::filesystem;

struct AccessPolicy {
  std::vector<fs::path> allowed_roots;  // canonical where they exist
};

// Home directory plus the application's config, data, cache and log folders.
[[nodiscard]] AccessPolicy default_policy(const std::string& identifier);

// Success value: the file's text. Links and ".." are resolved before the policy is checked.
[[nodiscard]] Outcome read_text_file(const AccessPolicy& policy, const std::string& path);
// The same as a plain text, or nothing and `error` set to the failure's text.
[[nodiscard]] std::optional<std::string> read_text(const AccessPolicy& policy, const std::string& path,
                                                   std::string& error);
// The file's bytes, not yet checked to be text, with at least `spare` bytes of capacity after
// them; or nothing and `error` set. The same checks of the path as for a text.
[[nodiscard]] std::optional<std::string> read_bytes(const AccessPolicy& policy, const std::string& path,
                                                    std::string& error, std::size_t spare = 0);
// Success value: null. The file is replaced atomically.
[[nodiscard]] Outcome write_text_file(const AccessPolicy& policy, const std::string& path, std::string_view contents);

// True when `path` (already canonical) lies in or at one of the allowed roots.
[[nodiscard]] bool is_allowed(const AccessPolicy& policy, const fs::path& path);

}  // namespace quillora::file_access

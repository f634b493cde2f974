#pragma once
// The file-system service of the window: whole UTF-8 text files, read and written only where the
// user has said so: paths a file dialog answered since the app started, the Projects folder and
// the application's own folders. The page holds no right of its own to the rest of the home
// folder, so a page made to misbehave cannot write ~/.bashrc.

#include "commands/result.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::file_access {

namespace fs = std::filesystem;

// The paths file dialogs answered, shared by every copy of a policy (transfers run on the task
// pool with copies); safe to use from any thread.
class ChosenPaths {
 public:
  // Records a dialog's answer. A save dialog that offered projects also grants the name with
  // ".qprj" added, which the page writes when the user typed a name without it.
  void add(const std::string& path, bool adds_project_extension);
  // Whether `path` (already canonical) is one the dialogs answered.
  [[nodiscard]] bool contains(const fs::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<fs::path> paths_;
};

struct AccessPolicy {
  std::vector<fs::path> allowed_roots;  // canonical where they exist
  std::shared_ptr<ChosenPaths> chosen = std::make_shared<ChosenPaths>();
};

// The Projects folder (none when unknown) plus the application's config, data, cache and log
// folders; dialog answers are added as they come.
[[nodiscard]] AccessPolicy default_policy(const std::string& identifier, const std::optional<fs::path>& projects_dir);

// The file's text. Links and ".." are resolved before the policy is checked; a path the policy
// does not allow fails as Denied.
[[nodiscard]] Result<std::string> read_text_file(const AccessPolicy& policy, const std::string& path);
// Replaces the file atomically.
[[nodiscard]] Result<> write_text_file(const AccessPolicy& policy, const std::string& path, std::string_view contents);

// True when `path` (already canonical) lies in or at one of the allowed roots, or a dialog chose it.
[[nodiscard]] bool is_allowed(const AccessPolicy& policy, const fs::path& path);

}  // namespace quillora::file_access

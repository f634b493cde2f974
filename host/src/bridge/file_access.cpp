/*
 * Reads and writes whole text files after checking the requested path against an access policy.
 * Both directions first turn the path into an absolute one with links resolved, then ask
 * is_allowed, then touch the contents. That check compares path components literally, so roots and
 * dialog answers go through normalized_root when they are stored. Dialog answers sit in a set
 * behind a mutex, which the policy reaches through a pointer.
 */
#include "bridge/file_access.hpp"

#include "storage/atomic_file.hpp"
#include "storage/user_dirs.hpp"

#include <glib.h>

#include <algorithm>
#include <system_error>

namespace quillora::file_access {
namespace {

fs::path normalized_root(const fs::path& root) {
  // weakly_canonical resolves the part that exists and keeps the rest, so a save name not yet on
  // disk is stored in the form write_text_file later builds for it.
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(root, error);
  return error ? root.lexically_normal() : canonical;
}

// Compares whole components, not characters: /home/u/Projects2/a.txt is not within
// /home/u/Projects, because "Projects2" differs from "Projects".
bool lies_within(const fs::path& path, const fs::path& root) {
  auto path_part = path.begin();
  for (auto root_part = root.begin(); root_part != root.end(); ++root_part, ++path_part) {
    if (root_part->empty()) continue;  // a trailing separator
    if (path_part == path.end() || *path_part != *root_part) return false;
  }
  return true;
}

Error denied(const std::string& path) {
  return {ErrorCode::Denied, "File access denied: " + path +
                                 " was not chosen in a file dialog and is outside the Projects folder and the "
                                 "application's folders"};
}

}  // namespace

void ChosenPaths::add(const std::string& path, bool adds_project_extension) {
  const fs::path chosen(path);
  if (!chosen.is_absolute()) return;
  const std::lock_guard lock(mutex_);
  paths_.insert(normalized_root(chosen));
  // Any other extension counts as missing: choosing /home/u/talk.v2 also grants
  // /home/u/talk.v2.qprj.
  if (adds_project_extension && chosen.extension() != ".qprj") paths_.insert(normalized_root(path + ".qprj"));
}

bool ChosenPaths::contains(const fs::path& path) const {
  const std::lock_guard lock(mutex_);
  // An exact match, so a chosen path grants nothing beneath it.
  return paths_.count(path) > 0;
}

AccessPolicy default_policy(const std::string& identifier, const std::optional<fs::path>& projects_dir) {
  AccessPolicy policy;
  for (const auto& root : {projects_dir, user_dirs::config_dir(identifier), user_dirs::data_dir(identifier),
                           user_dirs::cache_dir(identifier), user_dirs::log_dir(identifier)}) {
    // An empty root has no components, and lies_within would accept every path for it; requiring
    // an absolute root keeps it out.
    if (root && root->is_absolute()) policy.allowed_roots.push_back(normalized_root(*root));
  }
  return policy;
}

bool is_allowed(const AccessPolicy& policy, const fs::path& path) {
  return std::any_of(policy.allowed_roots.begin(), policy.allowed_roots.end(),
                     [&](const fs::path& root) { return lies_within(path, root); }) ||
         (policy.chosen && policy.chosen->contains(path));
}

Result<std::string> read_text_file(const AccessPolicy& policy, const std::string& path) {
  const auto failed = [&](std::string detail) { return Result<std::string>::failure("Failed to read file " + detail); };
  if (!fs::path(path).is_absolute())
    return Result<std::string>::failure("Failed to read file: path is not absolute: " + path);
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return failed(path + ": " + error.message());
  if (!is_allowed(policy, real)) return denied(path);
  // Folders, pipes and devices stop here, before read_whole_file opens them.
  if (!fs::is_regular_file(real, error)) return failed(path + ": not a regular file");
  auto contents = read_whole_file(real);
  if (!contents) return failed(path + ": " + contents.error());
  // With an explicit length, g_utf8_validate also rejects text that contains a NUL byte.
  if (!g_utf8_validate(contents->data(), static_cast<gssize>(contents->size()), nullptr)) {
    return failed(path + ": the file is not valid UTF-8 text");
  }
  return contents;
}

Result<> write_text_file(const AccessPolicy& policy, const std::string& path, std::string_view contents) {
  const auto failed = [&](std::string detail) { return Result<>::failure("Failed to write file " + detail); };
  const fs::path requested(path);
  if (!requested.is_absolute()) return Result<>::failure("Failed to write file: path is not absolute: " + path);
  const fs::path name = requested.filename();
  // A final ".." must not reach the check: /home/u/Projects/.. begins with the components of
  // /home/u/Projects, yet names its parent.
  if (name.empty() || name == "." || name == "..") return failed(path + ": not a file name");
  std::error_code error;
  fs::path target;
  if (fs::exists(requested, error)) {
    // An existing file (or a link to one) is replaced where it really lives.
    target = fs::canonical(requested, error);
    if (error) return failed(path + ": " + error.message());
    if (fs::is_directory(target, error)) return failed(path + ": it is a folder");
  } else {
    // canonical needs an existing path, so for a new file only the folder is resolved and the name
    // is put back. If /home/u/link points to /tmp, /home/u/link/new.txt becomes /tmp/new.txt. A
    // missing folder fails here and is not created.
    const fs::path folder = fs::canonical(requested.parent_path(), error);
    if (error) return failed(path + ": " + error.message());
    target = folder / name;
  }
  // Both branches end in a resolved target, and that same target is checked and written, while
  // messages show the path as it was asked for.
  if (!is_allowed(policy, target)) return denied(path);
  if (auto written = write_file_atomically(target, contents); !written) return failed(path + ": " + written.error());
  return Done{};
}

}  // namespace quillora::file_access

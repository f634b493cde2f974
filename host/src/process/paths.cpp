/*
 * Locates the project root and derives the default projects folder, script paths and Python
 * interpreter from it. A usable APP_RESOURCE_DIR wins; otherwise the running executable's place
 * decides between a development and an installed layout. `project_root` gathers both inputs for
 * `resolve_project_root`, and the functions built on it hand its error on unchanged. Disk queries
 * take an error code, so a path that cannot be examined counts as absent instead of throwing.
 */
#include "process/paths.hpp"

#include <glib.h>

#include <array>
#include <cstdlib>
#include <system_error>

namespace quillora::paths {
namespace {

std::optional<std::string> resource_dir_from_environment() {
  const char* value = std::getenv("APP_RESOURCE_DIR");
  if (value == nullptr) return std::nullopt;
  // A value that is not valid Unicode counts as unset.
  if (!g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

std::optional<fs::path> executable_path() {
  std::error_code error;
  // Linux exposes the running program's path as this symbolic link. A failed read matters only
  // when APP_RESOURCE_DIR gives no root.
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

// The parent of a path, or nothing at the top (the root, or an empty relative path).
std::optional<fs::path> parent_of(const fs::path& path) {
  if (path.empty() || path == path.root_path()) return std::nullopt;
  fs::path parent = path.parent_path();
  if (parent == path) return std::nullopt;
  return parent;
}

}  // namespace

bool path_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::status(path, error));
}

PathResult resolve_project_root(const std::optional<std::string>& resource_dir_env,
                                const std::optional<fs::path>& executable) {
  // Taken as given: nothing checks that the folder exists.
  if (resource_dir_env) return fs::path(*resource_dir_env);
  if (!executable) return PathResult::failure(kExecutablePathError);

  // Development layout: the executable lies three folders below the root, which holds backend/.
  std::optional<fs::path> ancestor = *executable;
  // Four steps, because the first only strips the file name: /r/a/b/c/app gives /r/a/b/c, /r/a/b,
  // /r/a, then /r. Running out of parents leaves `ancestor` empty, which skips the check below.
  for (int level = 0; level < 4 && ancestor; ++level) ancestor = parent_of(*ancestor);
  if (ancestor && path_exists(*ancestor / "backend")) return *ancestor;

  // Installed layout: resources/ beside the executable.
  if (auto parent = parent_of(*executable)) return *parent / "resources";
  return fs::path("resources");
}

fs::path resolve_python(const fs::path& root) {
  const fs::path bundled = root / "python" / "bin" / "python3";
  if (path_exists(bundled)) return bundled;
  const std::array<fs::path, 6> candidates = {
      root / ".venv312" / "bin" / "python3.12", root / ".venv312" / "bin" / "python",
      root / ".venv" / "bin" / "python3",       root / ".venv" / "bin" / "python",
      root / "venv" / "bin" / "python3",        root / "venv" / "bin" / "python",
  };
  for (const fs::path& candidate : candidates) {
    if (path_exists(candidate)) return candidate;
  }
  // With no candidate on disk the first is returned anyway, so the failure appears only when the
  // interpreter is started.
  return candidates.front();
}

PathResult project_root() { return resolve_project_root(resource_dir_from_environment(), executable_path()); }

PathResult projects_dir() {
  PathResult root = project_root();
  if (!root.ok()) return root;
  return *root / "Projects";
}

PathResult backend_script(const std::string& name) {
  PathResult root = project_root();
  if (!root.ok()) return root;
  return *root / "backend" / name;
}

PathResult python_exe() {
  PathResult root = project_root();
  if (!root.ok()) return root;
  return resolve_python(*root);
}

std::string display_text(const fs::path& path) {
  const std::string& raw = path.native();
  // GLib allocates this buffer; it is freed on return, after the result has been copied from it.
  g_autofree gchar* valid = g_utf8_make_valid(raw.c_str(), static_cast<gssize>(raw.size()));
  return std::string(valid);
}

}  // namespace quillora::paths

#pragma once
// Runtime paths: the project root, processing-script paths and the Python interpreter.
// Nothing is cached: every call looks at the environment and the disk again, so a virtual
// environment created while the program runs is used by the next command.

#include "commands/result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillora::paths {

namespace fs = std::filesystem;

// A path, or the error text of the command that needed it.
using PathResult = Result<fs::path>;

inline constexpr const char* kExecutablePathError = "Failed to get executable path";

// The rules, with their inputs made explicit so they can be tested without a real executable.
// `resource_dir_env` is the value of APP_RESOURCE_DIR when it is set; `executable` is the running
// program's path when it could be determined.
[[nodiscard]] PathResult resolve_project_root(const std::optional<std::string>& resource_dir_env,
                                              const std::optional<fs::path>& executable);
[[nodiscard]] fs::path resolve_python(const fs::path& root);

// The same rules applied to this process.
[[nodiscard]] PathResult project_root();
// The folder projects are saved in by default: "Projects" in the project root (not created here).
[[nodiscard]] PathResult projects_dir();
[[nodiscard]] PathResult backend_script(const std::string& name);
[[nodiscard]] PathResult python_exe();

// "Exists" as the rules mean it: metadata readable with links followed.
[[nodiscard]] bool path_exists(const fs::path& path);

// Path text for the user interface: bytes that are not valid UTF-8 become U+FFFD.
[[nodiscard]] std::string display_text(const fs::path& path);

}  // namespace quillora::paths

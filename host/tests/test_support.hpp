#pragma once
// Helpers shared by the host tests: temporary folders, scoped environment variables, a fake
// project root with fake processing scripts, and running a command through the real dispatcher.

#include "lib/commands.hpp"
#include "lib/dispatcher.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace quillora::testing_support {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/quillora-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets (or unsets, with nullopt) a variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline void write_file(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  return contents.str();
}

// A script that records its arguments and standard input in "<script>.call" and answers with the
// contents of "<script>.stdout", "<script>.stderr" and the status in "<script>.exit".
inline constexpr const char* kFakeScript = R"(import json, pathlib, sys
me = str(pathlib.Path(__file__))
pathlib.Path(me + ".call").write_text(json.dumps({"args": sys.argv[1:], "stdin": sys.stdin.read()}))
def part(ext):
    p = pathlib.Path(me + ext)
    return p.read_bytes() if p.exists() else b""
sys.stdout.buffer.write(part(".stdout"))
sys.stderr.buffer.write(part(".stderr"))
sys.stdout.flush()
sys.exit(int(part(".exit") or b"0"))
)";

// A project root in a temporary folder, made current through APP_RESOURCE_DIR, with an
// interpreter at .venv/bin/python3 (a link to the system's Python).
class FakeRoot {
 public:
  FakeRoot() : env_("APP_RESOURCE_DIR", dir_.path().string()) {
    fs::create_directories(dir_.path() / "backend");
    fs::create_directories(dir_.path() / ".venv" / "bin");
    fs::create_symlink("/usr/bin/python3", dir_.path() / ".venv" / "bin" / "python3");
  }
  const fs::path& path() const { return dir_.path(); }

  // Installs the fake script at `relative` (for example "backend/video_editor.py") with its answer.
  fs::path script(const std::string& relative, const std::string& stdout_text, int exit_status = 0,
                  const std::string& stderr_text = "") const {
    const fs::path path = dir_.path() / relative;
    write_file(path, kFakeScript);
    write_file(path.string() + ".stdout", stdout_text);
    write_file(path.string() + ".stderr", stderr_text);
    write_file(path.string() + ".exit", std::to_string(exit_status));
    return path;
  }

  // The arguments the script at `relative` received after its own path.
  Json arguments(const std::string& relative) const { return call(relative).at("args"); }
  Json call(const std::string& relative) const { return Json::parse(read_file(dir_.path() / (relative + ".call"))); }
  bool was_called(const std::string& relative) const { return fs::exists(dir_.path() / (relative + ".call")); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// Runs one command through the dispatcher of the real command table and waits for its answer.
inline Outcome invoke(const std::string& name, Json args = Json::object()) {
  static const auto registry = build_command_registry();
  Dispatcher dispatcher(registry, {"com.quillora.app"});
  std::optional<Outcome> answer;
  dispatcher.dispatch(name, std::move(args), [&](const Outcome& outcome) { answer = outcome; });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  return *answer;
}

}  // namespace quillora::testing_support

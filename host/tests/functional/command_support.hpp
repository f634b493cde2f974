#pragma once
// Helpers of the functional tests: a fake project root with fake processing scripts, and running a
// command through the dispatcher of the real command table.

#include "app/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "test_support.hpp"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

namespace quillora::testing_support {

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

// The real command table, one for all the helpers below, so that a later command reaches what an
// earlier one left (the job table of a transcription that runs).
inline const std::shared_ptr<CommandRegistry>& command_table() {
  static const auto registry = build_command_table();
  return registry;
}

// A command started through the dispatcher; a pool command's answer comes while the main context
// is iterated.
class PendingCommand {
 public:
  PendingCommand(const std::string& name, Json args) {
    Dispatcher dispatcher(command_table(), {"com.quillora.app"});
    // The answer's slot is shared with the reply, which may come after a failed test left.
    dispatcher.dispatch(name, std::move(args), [answer = answer_](const Outcome& outcome) { *answer = outcome; });
  }
  Outcome wait() const {
    while (!*answer_) g_main_context_iteration(nullptr, TRUE);
    return **answer_;
  }

 private:
  std::shared_ptr<std::optional<Outcome>> answer_ = std::make_shared<std::optional<Outcome>>();
};

// Runs one command through the dispatcher of the real command table and waits for its answer.
inline Outcome invoke(const std::string& name, Json args = Json::object()) {
  return PendingCommand(name, std::move(args)).wait();
}

}  // namespace quillora::testing_support

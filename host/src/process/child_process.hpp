#pragma once
// Runs one child process to completion: an argument vector (never a shell string), the host's
// environment and working directory, standard output and error collected whole. While it runs,
// its standard error can be followed line by line and it can be asked to stop from another thread.

#include "commands/result.hpp"

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// How long a child asked to stop has after SIGTERM before it is killed with SIGKILL.
inline constexpr std::chrono::milliseconds kStopGrace{3000};

// A child that was started, and how it ended.
struct ChildRun {
  bool succeeded = false;   // exited with status 0
  bool stopped = false;     // asked to stop (see ChildWatch::stop) before the run ended
  std::string status_text;  // "exit status: N", or the signal that ended it
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// Sees each line of standard error as the child writes it, without its '\n' (the last line also
// when it has none), on the thread that runs the child. Answers whether the line belongs in
// `ChildRun::stderr_bytes`. It must not throw; a line it throws on is kept.
using StderrLineFn = std::function<bool(std::string_view line)>;

struct ChildWatch {
  StderrLineFn stderr_line = nullptr;  // none: standard error is only collected
  // Cancelled from any thread, it asks the child to stop: SIGTERM at once, SIGKILL after
  // kStopGrace if it has not ended. The run then ends as soon as the child has, without waiting
  // for output pipes that something the child started may still hold open.
  GCancellable* stop = nullptr;
};

// `argv[0]` is the program's path; the call blocks until the child has ended. Standard input is
// empty unless `input` is given; the child then reads exactly those bytes. They are handed over in
// an anonymous in-memory file rather than a pipe, so a child that never reads them can neither
// block the host nor end it with SIGPIPE. Fails with the reason when the child could not be started.
[[nodiscard]] Result<ChildRun> run_child(const std::vector<std::string>& argv,
                                         const std::optional<std::string>& input = std::nullopt,
                                         const ChildWatch& watch = {});

// A wait status as text: "exit status: 2", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
[[nodiscard]] std::string describe_wait_status(int wait_status);

}  // namespace quillora

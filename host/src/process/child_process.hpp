#pragma once
// Runs one child process to completion: an argument vector (never a shell string), the host's
// environment and working directory, standard output and error collected whole.

#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct ChildRun {
  bool started = false;
  std::string start_error;  // why it could not be started
  bool succeeded = false;   // exited with status 0
  std::string status_text;  // "exit status: N", or the signal that ended it
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// `argv[0]` is the program's path; the call blocks until the child has ended. Standard input is
// empty unless `input` is given; the child then reads exactly those bytes. They are handed over in
// an anonymous in-memory file rather than a pipe, so a child that never reads them can neither
// block the host nor end it with SIGPIPE.
[[nodiscard]] ChildRun run_child(const std::vector<std::string>& argv,
                                 const std::optional<std::string>& input = std::nullopt);

// A wait status as text: "exit status: 2", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
[[nodiscard]] std::string describe_wait_status(int wait_status);

}  // namespace quillora

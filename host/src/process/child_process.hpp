#pragma once
// Runs one child process to completion: an argument vector (never a shell string), empty standard
// input, the host's environment and working directory, standard output and error collected whole.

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

// `argv[0]` is the program's path; the call blocks until the child has ended.
[[nodiscard]] ChildRun run_child(const std::vector<std::string>& argv);

// A wait status as text: "exit status: 2", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
[[nodiscard]] std::string describe_wait_status(int wait_status);

}  // namespace quillora

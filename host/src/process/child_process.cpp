#include "process/child_process.hpp"

#include "handles/file_descriptor.hpp"

#include <gio/gio.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillora {
namespace {

std::string bytes_text(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return data == nullptr ? std::string() : std::string(data, size);
}

struct MemoryFile {
  FileDescriptor fd;  // open at the start of the contents; not open on failure
  std::string error;
};

MemoryFile memory_file(std::string_view contents) {
  FileDescriptor fd(memfd_create("quillora-script-input", MFD_CLOEXEC));
  if (!fd.ok()) return {FileDescriptor(), std::strerror(errno)};
  while (!contents.empty()) {
    const ssize_t written = ::write(fd.get(), contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return {FileDescriptor(), std::strerror(errno)};
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return {FileDescriptor(), std::strerror(errno)};
  return {std::move(fd), {}};
}

}  // namespace

std::string describe_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    std::string text = "signal: " + std::to_string(signal);
    if (const char* name = sigabbrev_np(signal)) text += std::string(" (SIG") + name + ")";
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
  }
  return "unrecognised wait status: " + std::to_string(wait_status);
}

ChildRun run_child(const std::vector<std::string>& argv, const std::optional<std::string>& input) {
  ChildRun run;
  // A NUL byte cannot travel in an argument; cutting the argument short would change what the
  // child is asked to do.
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) {
      run.start_error = "nul byte found in provided data";
      return run;
    }
  }
  std::vector<const char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);

  // Without a standard input of its own, the launcher connects it to /dev/null: the child reads
  // nothing.
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  if (input) {
    MemoryFile file = memory_file(*input);
    if (!file.fd.ok()) {
      run.start_error = "standard input could not be prepared: " + file.error;
      return run;
    }
    g_subprocess_launcher_take_stdin_fd(launcher, file.fd.release());  // closed with the launcher
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) child = g_subprocess_launcher_spawnv(launcher, pointers.data(), &error);
  if (child == nullptr) {
    run.start_error = error != nullptr ? error->message : "unknown error";
    return run;
  }
  run.started = true;

  g_autoptr(GBytes) out = nullptr;
  g_autoptr(GBytes) err = nullptr;
  if (!g_subprocess_communicate(child, nullptr, nullptr, &out, &err, &error)) {
    // Reading the pipes failed; the child may still run, so wait for it before reporting.
    g_subprocess_wait(child, nullptr, nullptr);
    run.status_text = std::string("output could not be read: ") + (error != nullptr ? error->message : "");
    return run;
  }
  run.stdout_bytes = bytes_text(out);
  run.stderr_bytes = bytes_text(err);
  run.status_text = describe_wait_status(g_subprocess_get_status(child));
  run.succeeded = g_subprocess_get_successful(child);
  return run;
}

}  // namespace quillora

#include "process/child_process.hpp"

#include "handles/file_descriptor.hpp"
#include "handles/owned.hpp"
#include "process/line_splitter.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillora {
namespace {

// An anonymous file holding the contents, open at their start.
Result<FileDescriptor> memory_file(std::string_view contents) {
  const auto failed = [] { return Result<FileDescriptor>::failure(std::strerror(errno)); };
  FileDescriptor fd(memfd_create("quillora-script-input", MFD_CLOEXEC));
  if (!fd.ok()) return failed();
  while (!contents.empty()) {
    const ssize_t written = ::write(fd.get(), contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return failed();
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return failed();
  return fd;
}

constexpr gsize kReadChunk = 64 * 1024;

// One running child, followed on a main context of the calling thread's own: both output pipes
// read as they fill (so the child never blocks on a full one), its end awaited, and a stop request
// acted on.
//
// Data owner: the sources and the wait's callback point at this object. The destructor destroys
// every source, and `run` returns only after the wait has answered, so none of them outlives it.
class ChildSession {
 public:
  ChildSession(GSubprocess* child, const ChildWatch& watch)
      : child_(child),
        watch_(watch),
        context_(g_main_context_new()),
        buffer_(kReadChunk),
        out_{this, g_subprocess_get_stdout_pipe(child)},
        err_{this, g_subprocess_get_stderr_pipe(child)} {}
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;
  ~ChildSession() {
    for (GSource* source : sources_) {
      g_source_destroy(source);
      g_source_unref(source);
    }
  }

  // Runs until the child has ended and both pipes are at their end (after a stop: until the child
  // has ended), then hands over what was read.
  void run(ChildRun& run) {
    g_main_context_push_thread_default(context_.get());
    watch_pipe(out_);
    watch_pipe(err_);
    g_subprocess_wait_async(child_, nullptr, on_exit, this);
    if (watch_.stop != nullptr) attach(g_cancellable_source_new(watch_.stop), G_SOURCE_FUNC(on_stop));
    while (!finished()) g_main_context_iteration(context_.get(), TRUE);
    g_main_context_pop_thread_default(context_.get());

    lines_.finish([this](std::string_view line) { take_stderr_line(line, false); });
    run.stdout_bytes = std::move(out_.bytes);
    run.stderr_bytes = std::move(err_.bytes);
    run.stopped = stopping_;
    if (!read_error_.empty()) run.status_text = "output could not be read: " + read_error_;
  }

  [[nodiscard]] bool read_failed() const { return !read_error_.empty(); }

 private:
  struct Pipe {
    ChildSession* session;
    GInputStream* stream;  // owned by the child
    std::string bytes;
    bool open = true;
  };

  bool finished() const { return exited_ && (stopping_ || (!out_.open && !err_.open)); }

  void attach(GSource* source, GSourceFunc callback, gpointer data = nullptr) {
    g_source_set_callback(source, callback, data != nullptr ? data : this, nullptr);
    g_source_attach(source, context_.get());
    sources_.push_back(source);
  }

  void watch_pipe(Pipe& pipe) {
    auto* pollable = G_POLLABLE_INPUT_STREAM(pipe.stream);
    attach(g_pollable_input_stream_create_source(pollable, nullptr), G_SOURCE_FUNC(on_readable), &pipe);
  }

  static gboolean on_readable(GObject*, gpointer data) {
    auto& pipe = *static_cast<Pipe*>(data);
    ChildSession& self = *pipe.session;
    g_autoptr(GError) error = nullptr;
    const gssize count = g_pollable_input_stream_read_nonblocking(
        G_POLLABLE_INPUT_STREAM(pipe.stream), self.buffer_.data(), self.buffer_.size(), nullptr, &error);
    if (count > 0) {
      self.take(pipe, std::string_view(self.buffer_.data(), static_cast<std::size_t>(count)));
      return G_SOURCE_CONTINUE;
    }
    if (count < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) return G_SOURCE_CONTINUE;
    if (count < 0) {
      if (self.read_error_.empty()) self.read_error_ = error->message;
      // Closed, so that a child writing on gets EPIPE instead of waiting for a reader forever.
      g_input_stream_close(pipe.stream, nullptr, nullptr);
    }
    pipe.open = false;
    return G_SOURCE_REMOVE;
  }

  static void on_exit(GObject*, GAsyncResult* result, gpointer data) {
    auto& self = *static_cast<ChildSession*>(data);
    g_subprocess_wait_finish(self.child_, result, nullptr);
    self.exited_ = true;
  }

  static gboolean on_stop(GCancellable*, gpointer data) {
    auto& self = *static_cast<ChildSession*>(data);
    self.stopping_ = true;
    g_subprocess_send_signal(self.child_, SIGTERM);
    const auto grace = static_cast<guint>(kStopGrace.count());
    self.attach(g_timeout_source_new(grace), [](gpointer session) {
      g_subprocess_force_exit(static_cast<ChildSession*>(session)->child_);
      return G_SOURCE_REMOVE;
    });
    return G_SOURCE_REMOVE;
  }

  void take(Pipe& pipe, std::string_view bytes) {
    if (&pipe == &err_ && watch_.stderr_line) {
      lines_.feed(bytes, [this](std::string_view line) { take_stderr_line(line, true); });
    } else {
      pipe.bytes.append(bytes);
    }
  }

  void take_stderr_line(std::string_view line, bool ended_by_newline) {
    bool keep = true;
    if (watch_.stderr_line) {
      try {
        keep = watch_.stderr_line(line);
      } catch (...) {
        keep = true;  // nothing may be thrown through GLib's C frames
      }
    }
    if (!keep) return;
    err_.bytes.append(line);
    if (ended_by_newline) err_.bytes.push_back('\n');
  }

  GSubprocess* child_;
  const ChildWatch& watch_;
  Owned<GMainContext, g_main_context_unref> context_;
  std::vector<GSource*> sources_;  // one reference each
  std::vector<char> buffer_;
  Pipe out_;
  Pipe err_;
  LineSplitter lines_;
  std::string read_error_;
  bool exited_ = false;
  bool stopping_ = false;
};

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

Result<ChildRun> run_child(const std::vector<std::string>& argv, const std::optional<std::string>& input,
                           const ChildWatch& watch) {
  // A NUL byte cannot travel in an argument; cutting the argument short would change what the
  // child is asked to do.
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return Result<ChildRun>::failure("nul byte found in provided data");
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
    auto file = memory_file(*input);
    if (!file) return Result<ChildRun>::failure("standard input could not be prepared: " + file.error());
    g_subprocess_launcher_take_stdin_fd(launcher, file->release());  // closed with the launcher
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) child = g_subprocess_launcher_spawnv(launcher, pointers.data(), &error);
  if (child == nullptr) return Result<ChildRun>::failure(error != nullptr ? error->message : "unknown error");

  ChildRun run;
  ChildSession session(child, watch);
  session.run(run);
  if (session.read_failed()) return run;
  run.status_text = describe_wait_status(g_subprocess_get_status(child));
  run.succeeded = g_subprocess_get_successful(child);
  return run;
}

}  // namespace quillora

#pragma once
// The transcriptions started with a job id, for the page's progress polls and its cancel: each
// job's latest event of every stage, whether it has finished, and how to stop it while it runs.
// Also the reading of the progress lines a transcription script writes on standard error.

#include "commands/outcome.hpp"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::transcription {

// What starts a progress line; a JSON object follows on the same line.
inline constexpr std::string_view kProgressPrefix = "@quillora-progress ";

enum class Stage { Engine, Download, Transcribe };

struct ProgressEvent {
  Stage stage;
  Json event;  // the object as the script wrote it, `stage` included
};

// A line of standard error read as a progress event: the prefix, then a JSON object whose `stage`
// is "engine", "download" or "transcribe". Anything else (invalid JSON after the prefix too) is an
// ordinary log line: nothing.
[[nodiscard]] std::optional<ProgressEvent> read_progress_line(std::string_view line);

// Pool threads (the runs) and the GTK thread (the page's polls and cancels) both reach the table,
// so every call takes its lock. Running jobs stay until they finish; a finished job stays until the
// first poll after it (so the page's last poll still sees its events), and at most
// `kFinishedKept` finished jobs are kept, the oldest dropped first.
class JobTable {
 public:
  static constexpr std::size_t kFinishedKept = 16;

  // Registers a running job, replacing a finished entry of the same id; false when a job of that id
  // is running already. `stop` asks the job's child to stop; it is called with the table locked,
  // so it must be quick and must not reach the table.
  [[nodiscard]] bool start(const std::string& id, std::function<void()> stop);
  // Keeps the event as its job's latest of that stage.
  void record(const std::string& id, ProgressEvent event);
  // Marks the job finished and forgets its stop; true when a cancel reached it while it ran.
  [[nodiscard]] bool finish(const std::string& id);

  // {"engine": …, "download": …, "transcribe": … (each the latest event or null), "finished": …},
  // or nothing for an unknown id. Reading a finished job drops it.
  [[nodiscard]] std::optional<Json> progress(const std::string& id);
  // Stops the running job of that id; false when there is none.
  [[nodiscard]] bool cancel(const std::string& id);

 private:
  struct Job {
    std::array<Json, 3> latest;  // by Stage; null until an event of that stage came
    std::function<void()> stop;  // empty once finished
    bool running = true;
    bool cancelled = false;
  };

  void forget_finished(const std::string& id);

  std::mutex mutex_;
  std::map<std::string, Job> jobs_;
  std::deque<std::string> finished_;  // ids of the finished jobs, oldest first
};

}  // namespace quillora::transcription

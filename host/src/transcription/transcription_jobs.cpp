/*
 * Turns progress lines into events and keeps the state of each job in a table behind one mutex. A
 * job passes through start, any number of record calls and finish, while progress and cancel may
 * arrive from another thread at any point. The map holds running and finished jobs, and the queue
 * holds the ids of the finished ones; both change under the same lock, so a finished job's id
 * stands in the queue exactly once.
 */
#include "transcription/transcription_jobs.hpp"

#include <algorithm>
#include <utility>

namespace quillora::transcription {
namespace {

// In the order of Stage: an index here is cast to a Stage and also selects the slot in `latest`,
// so "download" at 1 is Stage::Download. A reordering must be made in both.
constexpr std::array<const char*, 3> kStageNames = {"engine", "download", "transcribe"};

std::optional<Stage> stage_named(const Json& name) {
  if (!name.is_string()) return std::nullopt;
  const auto& text = name.get_ref<const std::string&>();
  for (std::size_t index = 0; index < kStageNames.size(); ++index) {
    if (text == kStageNames[index]) return static_cast<Stage>(index);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProgressEvent> read_progress_line(std::string_view line) {
  if (!line.starts_with(kProgressPrefix)) return std::nullopt;
  line.remove_prefix(kProgressPrefix.size());
  // Without exceptions: a malformed line is log text, not a failure.
  Json event = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (!event.is_object()) return std::nullopt;  // a parse failure is "discarded", not an object
  const auto stage = event.find("stage");
  if (stage == event.end()) return std::nullopt;
  const std::optional<Stage> known = stage_named(*stage);
  if (!known) return std::nullopt;
  // `known` holds its own value, so moving the object that `stage` points into does no harm.
  return ProgressEvent{*known, std::move(event)};
}

bool JobTable::start(const std::string& id, std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  if (const auto found = jobs_.find(id); found != jobs_.end()) {
    if (found->second.running) return false;
    // The id must leave the queue as well; a stale entry there would later evict the new running
    // job.
    forget_finished(id);
  }
  jobs_[id] = Job{{}, std::move(stop)};
  return true;
}

void JobTable::record(const std::string& id, ProgressEvent event) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  // An event for an unknown or finished job is dropped and creates no entry.
  if (found == jobs_.end() || !found->second.running) return;
  found->second.latest[static_cast<std::size_t>(event.stage)] = std::move(event.event);
}

bool JobTable::finish(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end() || !found->second.running) return false;
  Job& job = found->second;
  job.running = false;
  // Releases whatever the callable captured, although the entry itself may stay for a later poll.
  job.stop = nullptr;
  finished_.push_back(id);
  const bool cancelled = job.cancelled;
  // With 16 finished jobs kept, the 17th finish removes the front id and its map entry.
  while (finished_.size() > kFinishedKept) {
    jobs_.erase(finished_.front());
    finished_.pop_front();
  }
  return cancelled;
}

std::optional<Json> JobTable::progress(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end()) return std::nullopt;
  const Job& job = found->second;
  Json answer = Json::object();
  for (std::size_t index = 0; index < kStageNames.size(); ++index) answer[kStageNames[index]] = job.latest[index];
  answer["finished"] = !job.running;
  // Comes last because it erases the entry `job` refers to.
  if (!job.running) forget_finished(id);
  return answer;
}

bool JobTable::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end() || !found->second.running) return false;
  // Under the lock, so that a job that answers `true` here is still running: its finish then
  // reports the cancel.
  found->second.cancelled = true;
  if (found->second.stop) found->second.stop();
  return true;
}

// The caller must hold the lock: the mutex is not recursive, so locking again here would be an
// error.
void JobTable::forget_finished(const std::string& id) {
  jobs_.erase(id);
  finished_.erase(std::remove(finished_.begin(), finished_.end(), id), finished_.end());
}

}  // namespace quillora::transcription

/*
 * Checks how a transcription run is followed: a line of script output becomes a typed progress
 * event or is left as a log line, and a table keeps such events by job id for polling. A job goes
 * through start, record and finish, and can be polled before and after it finishes. The first poll
 * after the finish also removes the job, so the order of calls within a test matters. Each
 * JobTable test builds its own table, so no jobs carry over between tests.
 */
#include "transcription/transcription_jobs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillora::transcription {
namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void. The
// fallback event lets the caller continue after the failure is recorded.
ProgressEvent event_of(const std::string& line) {
  std::optional<ProgressEvent> event = read_progress_line(line);
  EXPECT_TRUE(event.has_value()) << line;
  return event.value_or(ProgressEvent{Stage::Engine, nullptr});
}

TEST(ProgressLine, ReadsTheEventOfEachStageAsWritten) {
  const ProgressEvent engine =
      event_of(R"(@quillora-progress {"stage":"engine","engine":"pocketsphinx","model":"pocketsphinx","note":"x"})");
  EXPECT_EQ(engine.stage, Stage::Engine);
  EXPECT_EQ(engine.event.dump(), R"({"stage":"engine","engine":"pocketsphinx","model":"pocketsphinx","note":"x"})");

  // The dump is compared as text, so key order counts: sorted keys would give done, stage, total
  // and fail here.
  const ProgressEvent download = event_of(R"(@quillora-progress {"total": 0, "done": 12, "stage": "download"})");
  EXPECT_EQ(download.stage, Stage::Download);
  EXPECT_EQ(download.event.dump(), R"({"total":0,"done":12,"stage":"download"})") << "the script's field order";

  // The trailing \r is what a CRLF line keeps when split at \n alone; it must not turn the event
  // into a log line.
  EXPECT_EQ(event_of("@quillora-progress {\"stage\":\"transcribe\",\"done\":1.5,\"total\":600.0}\r").stage,
            Stage::Transcribe);
}

TEST(ProgressLine, EverythingElseIsALogLine) {
  for (const char* line : {
           "loading model",
           "",
           R"(@quillora-progress {"stage":"engine")",        // invalid JSON after the prefix
           R"(@quillora-progress {"stage":"engine"} tail)",  // more than one JSON value
           "@quillora-progress ",
           R"(@quillora-progress{"stage":"engine"})",  // no space after the prefix
           R"( @quillora-progress {"stage":"engine"})",
           R"(@quillora-progress ["engine"])",
           R"(@quillora-progress {"engine":"faster-whisper"})",
           R"(@quillora-progress {"stage":"export"})",
           R"(@quillora-progress {"stage":1})",
           "@quillora-progress {\"stage\":\"engine\",\"note\":\"\xff\"}",
       }) {
    EXPECT_FALSE(read_progress_line(line).has_value()) << line;
  }
}

// A stage without an event is expected as a null field, not a missing one.
Json progress_json(const Json& engine, const Json& download, const Json& transcribe, bool finished) {
  return Json{{"engine", engine}, {"download", download}, {"transcribe", transcribe}, {"finished", finished}};
}

TEST(JobTable, KeepsTheLatestEventOfEachStageAndDropsAFinishedJobAtItsFirstPoll) {
  JobTable jobs;
  EXPECT_EQ(jobs.progress("job"), std::nullopt);
  ASSERT_TRUE(jobs.start("job", [] {}));
  EXPECT_EQ(jobs.progress("job"), progress_json(nullptr, nullptr, nullptr, false));

  const Json engine = {{"stage", "engine"}, {"engine", "faster-whisper"}};
  jobs.record("job", {Stage::Engine, engine});
  jobs.record("job", {Stage::Download, {{"stage", "download"}, {"done", 1}}});
  jobs.record("job", {Stage::Download, {{"stage", "download"}, {"done", 2}}});
  const Json latest_download = {{"stage", "download"}, {"done", 2}};
  EXPECT_EQ(jobs.progress("job"), progress_json(engine, latest_download, nullptr, false));
  EXPECT_EQ(jobs.progress("job"), progress_json(engine, latest_download, nullptr, false)) << "running: kept";

  EXPECT_FALSE(jobs.finish("job")) << "not cancelled";
  // Recorded after finish, so it must leave no trace: transcribe is still null in the next poll.
  jobs.record("job", {Stage::Transcribe, {{"stage", "transcribe"}}});
  EXPECT_EQ(jobs.progress("job"), progress_json(engine, latest_download, nullptr, true));
  EXPECT_EQ(jobs.progress("job"), std::nullopt);
  jobs.record("job", {Stage::Engine, engine});
  EXPECT_EQ(jobs.progress("job"), std::nullopt) << "an event for no running job is dropped";
}

TEST(JobTable, CancelStopsOnlyARunningJobAndItsFinishReportsIt) {
  JobTable jobs;
  int stops = 0;
  ASSERT_TRUE(jobs.start("job", [&] { ++stops; }));
  EXPECT_FALSE(jobs.start("job", [] {})) << "one running job per id";
  EXPECT_FALSE(jobs.cancel("other"));
  EXPECT_TRUE(jobs.cancel("job"));
  EXPECT_TRUE(jobs.cancel("job")) << "still running until it finishes";
  // Each cancel of a running job calls its stop callback again, so a callback must tolerate
  // repeats.
  EXPECT_EQ(stops, 2);
  EXPECT_TRUE(jobs.finish("job"));
  EXPECT_FALSE(jobs.cancel("job")) << "finished";
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(jobs.progress("job"), progress_json(nullptr, nullptr, nullptr, true));

  ASSERT_TRUE(jobs.start("job", [] {}));
  jobs.record("job", {Stage::Engine, {{"stage", "engine"}}});
  EXPECT_FALSE(jobs.finish("job"));
  // The previous run finished but was never polled, so its entry, engine event included, is still
  // there when start replaces it.
  ASSERT_TRUE(jobs.start("job", [] {})) << "a finished entry makes way for a new run of its id";
  EXPECT_EQ(jobs.progress("job"), progress_json(nullptr, nullptr, nullptr, false)) << "none of the old events";
}

TEST(JobTable, KeepsAtMostSixteenFinishedJobsOldestDroppedFirst) {
  JobTable jobs;
  ASSERT_TRUE(jobs.start("running", [] {}));
  // Runs from 0 to 16 inclusive, so 17 jobs finish and the last finish pushes out job-0.
  for (int index = 0; index <= 16; ++index) {
    const std::string id = "job-" + std::to_string(index);
    ASSERT_TRUE(jobs.start(id, [] {}));
    EXPECT_FALSE(jobs.finish(id));
  }
  EXPECT_EQ(jobs.progress("job-0"), std::nullopt) << "the oldest of 17";
  for (int index = 1; index <= 16; ++index) {
    EXPECT_TRUE(jobs.progress("job-" + std::to_string(index)).has_value()) << index;
  }
  // Started before all the others, this job would have been dropped first if running jobs counted
  // towards the sixteen.
  EXPECT_TRUE(jobs.progress("running").has_value()) << "running jobs do not count";
}

}  // namespace
}  // namespace quillora::transcription

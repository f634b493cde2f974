/*
 * Drives the transcription commands by name against small Python scripts written into a temporary
 * root, and checks the arguments passed, the record returned, the error texts, the progress events
 * and cancelling. Plain runs call invoke and compare its outcome. Progress and cancel tests hold
 * the run as a PendingCommand, poll it by job id until an expected event has come, and then let it
 * finish or cancel it. The job table outlives a single test, so those runs take a fresh id each.
 */
#include "functional/command_support.hpp"
#include "process/child_process.hpp"

#include <chrono>

namespace quillora {
namespace {

using namespace testing_support;

// Relative to the temporary root: this script lies in the root itself, not under "backend/" as the
// script runner's tool does.
constexpr const char* kScript = "transcribe.py";

// A transcript with the fields out of order, extra fields, and integer times.
constexpr const char* kScriptAnswer = R"(
  {"language": "en", "duration": 2.5,
   "segments": [{"words": [{"confidence": 0.9, "end": 0.5, "start": 0, "word": "Hello", "speaker": "A"}],
                 "text": " Hello", "end": 0.5, "start": 0, "id": 0, "seek": 0}],
   "words": [{"word": "Hello", "start": 0, "end": 0.5, "confidence": 0.9, "probability": 0.9}]}
)";

TEST(TranscribeAudio, PassesFileAndModelThenTheLanguageOnlyWhenGiven) {
  FakeRoot root;
  root.script(kScript, kScriptAnswer);
  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/media/talk.mp4"}, {"modelName", "base"}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/media/talk.mp4", "base"}));

  // A null language counts as absent, so the script gets two arguments and not an empty or "null"
  // third one.
  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "small"}, {"language", nullptr}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "small"}));

  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "large-v3"}, {"language", "en"}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "large-v3", "en"}));

  // An empty text is a value, unlike null, and is passed on as a third, empty argument.
  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"language", ""}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "base", ""}));
}

TEST(TranscribeAudio, WritesTheRecordsBackInTheirOwnFieldOrderWithoutUnknownFields) {
  FakeRoot root;
  root.script(kScript, kScriptAnswer);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // Compared as text so that field order and number form count. The script wrote language first,
  // and it comes last; the time 0 becomes 0.0 while the id 0 stays an integer; duration, seek,
  // speaker and probability are gone.
  EXPECT_EQ(outcome.value().dump(),
            R"({"words":[{"word":"Hello","start":0.0,"end":0.5,"confidence":0.9}],)"
            R"("segments":[{"id":0,"start":0.0,"end":0.5,"text":" Hello",)"
            R"("words":[{"word":"Hello","start":0.0,"end":0.5,"confidence":0.9}]}],"language":"en"})");
}

TEST(TranscribeAudio, ReportsAFailedRunWithStatusAndBothOutputs) {
  FakeRoot root;
  // Both labels stay in the text when the script wrote nothing.
  root.script(kScript, "", 2);
  EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}}).error(),
            "Python script failed: exit status: 2\nStdout: \nStderr: ");

  // The output is quoted whole, and the report adds its own newline: "loading\n" is followed by an
  // empty line before "Stderr:".
  root.script(kScript, "loading\n", 1, "no such model: tiny.x\n");
  EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "tiny.x"}}).error(),
            "Python script failed: exit status: 1\nStdout: loading\n\nStderr: no such model: tiny.x\n");
}

TEST(TranscribeAudio, FindsTheScriptInTheRootNotInBackend) {
  FakeRoot root;
  // The script exists under backend/ alone. The interpreter still starts, cannot open the path in
  // the root and exits with status 2, so this is a failed run and not a failed start.
  root.script("backend/transcribe.py", kScriptAnswer);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  EXPECT_EQ(outcome.error().rfind("Python script failed: exit status: 2\n", 0), 0u) << outcome.error();
  EXPECT_NE(outcome.error().find("transcribe.py"), std::string::npos) << "Python names the missing script";
}

// One output of a script that exits normally but whose text must be refused.
struct ParseCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* stdout_text;
  const char* detail;  // expected inside the error text
};

class TranscriptParseTest : public testing::TestWithParam<ParseCase> {};

// Each case runs the whole command, so the refusal is seen as the caller gets it: the common
// prefix at the very start, and the detail somewhere after it.
TEST_P(TranscriptParseTest, RejectsAnythingButOneCompleteTranscript) {
  FakeRoot root;
  root.script(kScript, GetParam().stdout_text);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().rfind("Failed to parse JSON: ", 0), 0u) << outcome.error();
  EXPECT_NE(outcome.error().find(GetParam().detail), std::string::npos) << outcome.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptParseTest,
    testing::Values(
        ParseCase{"no_language", R"({"words": [], "segments": []})", "missing field `language`"},
        ParseCase{"segment_without_id",
                  R"({"words": [], "language": "en", "segments": [{"start": 0, "end": 1, "text": "", "words": []}]})",
                  "missing field `id` at segments[0]"},
        ParseCase{"word_without_confidence",
                  R"({"segments": [], "language": "en", "words": [{"word": "a", "start": 0, "end": 1}]})",
                  "missing field `confidence` at words[0]"},
        ParseCase{
            "negative_id",
            R"({"words": [], "language": "en", "segments": [{"id": -1, "start": 0, "end": 1, "text": "", "words": []}]})",
            "invalid value: integer `-1`, expected u64"},
        ParseCase{
            "fractional_id",
            R"({"words": [], "language": "en", "segments": [{"id": 1.5, "start": 0, "end": 1, "text": "", "words": []}]})",
            "invalid type: floating point `1.5`, expected u64"},
        ParseCase{
            "text_time",
            R"({"segments": [], "language": "en", "words": [{"word": "a", "start": "0", "end": 1, "confidence": 1}]})",
            "expected f64 at words[0].start"},
        ParseCase{
            "nan",
            R"({"words": [{"word": "a", "start": NaN, "end": 1, "confidence": 1}], "segments": [], "language": "en"})",
            "parse error"},
        ParseCase{"infinity", R"({"words": [], "segments": [], "language": "en", "x": Infinity})", "parse error"},
        ParseCase{"log_line_after", "{\"words\": [], \"segments\": [], \"language\": \"en\"}\nfinished in 3 s\n",
                  "parse error"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(TranscribeAudio, ChecksItsArgumentsBeforeRunningAnything) {
  FakeRoot root;
  root.script(kScript, kScriptAnswer);
  EXPECT_EQ(
      invoke("transcribe_audio", {{"modelName", "base"}}).error(),
      "invalid args `filePath` for command `transcribe_audio`: command transcribe_audio missing required key filePath");
  // The script is in place and would have answered, so it is the argument check that kept it from
  // running.
  EXPECT_FALSE(root.was_called(kScript));
}

// The events the scripts below write last of each stage.
constexpr const char* kEngineEvent = R"({"stage":"engine","engine":"faster-whisper","model":"base","note":""})";
// The script reports done 10 and then done 100; a poll must show the second.
constexpr const char* kDownloadEvent = R"({"stage":"download","model":"base","done":100,"total":100})";
// The script writes this line in two pieces, split inside the word "transcribe", so it can be read
// only once the pieces are joined.
constexpr const char* kTranscribeEvent = R"({"stage":"transcribe","done":1.5,"total":3.0})";

// Writes progress (the transcribe line in two pieces, apart in time) and waits for a file "go"
// beside it before it answers.
constexpr const char* kProgressScript = R"(import pathlib, sys, time
def err(text):
    sys.stderr.write(text)
    sys.stderr.flush()
err('@quillora-progress {"stage":"engine","engine":"faster-whisper","model":"base","note":""}\n')
err('@quillora-progress {"stage":"download","model":"base","done":10,"total":100}\n')
err('@quillora-progress {"stage":"download","model":"base","done":100,"total":100}\nloading\n')
err('@quillora-progress {"stage":"transc')
time.sleep(0.05)
err('ribe","done":1.5,"total":3.0}\n')
go = pathlib.Path(__file__).parent / "go"
while not go.exists():
    time.sleep(0.01)
print('{"words": [], "segments": [], "language": "en"}')
)";

// An id no run of this process has used: the command table, and with it the job table, lives as
// long as the process, and an entry a test left would answer another test's polls.
std::string fresh_job_id() {
  static int count = 0;
  return "job-" + std::to_string(++count);
}

// Asks for a job's progress once. This is not a pure read: the first poll after the run has
// finished also drops the job, so a test must count its calls from then on. An unknown job gives
// null, not an error. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value.
Json progress_of(const std::string& job) {
  const Outcome outcome = invoke("transcription_progress", {{"jobId", job}});
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return outcome.value();
}

// Polls the job (as the page does) until its event of `stage` has come.
Json progress_with(const std::string& job, const std::string& stage) {
  // The loop has no limit of its own, so ask only for a stage the script is sure to report while
  // it runs.
  for (;;) {
    const Json progress = progress_of(job);
    // The answer is null while the job is not known, and a stage is null until its first event, so
    // both are tested before returning.
    if (progress.is_object() && !progress.at(stage).is_null()) return progress;
    // Lets work waiting on the main context proceed; FALSE keeps the call from blocking when there
    // is none.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
}

// Builds the answer a poll should give; pass null for a stage that has not reported. One test
// compares the dumped text, so the order of the fields here counts.
Json expected_progress(const Json& download, const Json& transcribe, bool finished) {
  return Json{{"engine", Json::parse(kEngineEvent)},
              {"download", download},
              {"transcribe", transcribe},
              {"finished", finished}};
}

// A run of a script that reports its engine, then sleeps far longer than any test may take (with
// `ignore_term`, it ignores SIGTERM first); it has reported its engine when this returns.
struct SleepingRun {
  std::string job;
  PendingCommand answer;
};
// Writes the script, starts the run and waits for its engine event. Ignoring SIGTERM comes before
// that event in the script, so it is in force on return and a later cancel meets a script that is
// ready for it.
SleepingRun start_sleeping_run(const FakeRoot& root, bool ignore_term) {
  write_file(root.path() / kScript, std::string("import signal, sys, time\n") +
                                        (ignore_term ? "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n" : "") +
                                        "sys.stderr.write('@quillora-progress " + kEngineEvent +
                                        "\\n')\nsys.stderr.flush()\ntime.sleep(600)\n");
  const std::string job = fresh_job_id();
  SleepingRun run{job,
                  PendingCommand("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"jobId", job}})};
  // Just the waiting matters here; the progress itself is not needed.
  static_cast<void>(progress_with(job, "engine"));
  return run;
}

TEST(TranscriptionProgress, AnswersTheLatestEventOfEachStageWhileTheScriptRunsAndOnceAfter) {
  FakeRoot root;
  write_file(root.path() / kScript, kProgressScript);
  const std::string job = fresh_job_id();
  const PendingCommand run("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"jobId", job}});

  // The script cannot end before "go" exists, so finished is surely false here.
  const Json running = expected_progress(Json::parse(kDownloadEvent), Json::parse(kTranscribeEvent), false);
  EXPECT_EQ(progress_with(job, "transcribe").dump(), running.dump()) << "the events exactly as written";
  EXPECT_EQ(progress_of(job), running) << "a running job stays readable";

  // Releases the script, which looks for this file in its own folder, the root.
  write_file(root.path() / "go", "");
  // The wait must come before the next poll, since the first poll after the end is the one that
  // shows finished as true and drops the job.
  const Outcome outcome = run.wait();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(progress_of(job), expected_progress(Json::parse(kDownloadEvent), Json::parse(kTranscribeEvent), true));
  EXPECT_EQ(progress_of(job), nullptr) << "dropped by the first poll after it finished";
  EXPECT_EQ(progress_of("no-such-job"), nullptr);
}

TEST(TranscriptionProgress, LeavesProgressLinesOutOfTheFailureText) {
  FakeRoot root;
  // Five lines: two valid events, which are left out of the error, and three that stay. The
  // malformed progress line is kept because it is no event, and the last line is kept although no
  // newline ends it.
  root.script(kScript, "", 1,
              std::string("@quillora-progress ") + kEngineEvent + "\nloading model\n@quillora-progress {not json\n" +
                  "@quillora-progress " + kDownloadEvent + "\nmodel not found");
  const std::string failing = fresh_job_id();
  // The events are left out with and without a job id, though without one nobody can poll them.
  for (const Json& job : {Json(nullptr), Json(failing)}) {
    EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"jobId", job}}).error(),
              "Python script failed: exit status: 1\nStdout: \n"
              "Stderr: loading model\n@quillora-progress {not json\nmodel not found");
  }
  // A failed run also counts as finished, and its events can still be polled once.
  EXPECT_EQ(progress_of(failing), expected_progress(Json::parse(kDownloadEvent), nullptr, true));
}

TEST(CancelTranscription, EndsTheRunningScriptAndTheRunAnswersCancelled) {
  FakeRoot root;
  const SleepingRun run = start_sleeping_run(root, false);
  const std::string& job = run.job;

  // A second run under an id in use is refused and leaves the first alone: the cancel below still
  // finds it running.
  EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"jobId", job}}).error(),
            "A transcription with job id `" + job + "` is already running");
  // Has to succeed before the wait below, or the test would sit through the script's 600 seconds.
  ASSERT_EQ(invoke("cancel_transcription", {{"jobId", job}}).value(), true);
  EXPECT_EQ(run.answer.wait().error(), "Transcription cancelled");
  EXPECT_EQ(invoke("cancel_transcription", {{"jobId", job}}).value(), false) << "it no longer runs";
  EXPECT_EQ(progress_of(job), expected_progress(nullptr, nullptr, true)) << "its engine event stays for the last poll";
  EXPECT_EQ(invoke("cancel_transcription", {{"jobId", "no-such-job"}}).value(), false);
}

TEST(CancelTranscription, KillsAScriptThatIgnoresSigtermAfterTheGrace) {
  FakeRoot root;
  const SleepingRun run = start_sleeping_run(root, true);

  // Taken before the cancel is sent, so the measured time covers the whole grace. A steady clock
  // does not jump when the system time is set.
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(invoke("cancel_transcription", {{"jobId", run.job}}).value(), true);
  EXPECT_EQ(run.answer.wait().error(), "Transcription cancelled");
  EXPECT_GE(std::chrono::steady_clock::now() - asked, kStopGrace) << "SIGKILL comes only after the grace";
}

TEST(EnsureModel, AcceptsAnyNameOnThePool) {
  // No temporary root and no script are set up: the answer is the same for an empty name as for a
  // real one.
  EXPECT_EQ(invoke("ensure_model", {{"modelName", ""}}).value(), "Model ready");
  EXPECT_EQ(invoke("ensure_model", {{"modelName", "large-v3"}}).value(), "Model ready");
}

}  // namespace
}  // namespace quillora

/*
 * Drives the `transcribe_audio` and `ensure_model` commands through `invoke` and checks the exact
 * value or error text a caller gets. Each transcription test makes a FakeRoot, puts in it a script
 * whose output, exit status and error output the test chooses, invokes the command, then looks at
 * the Outcome or at the arguments the script was given. The root and its script must be in place
 * before the call, because the command finds the script there. Malformed transcripts go through
 * one table and one test body, so a new case needs only a new row.
 */
#include "functional/command_support.hpp"

namespace quillora {
namespace {

using namespace testing_support;

// Relative to the fake root, with no `backend/` in front; the lookup test below depends on that
// difference.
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

  // An explicit null counts as not given: the script gets two arguments, as it does when the key
  // is absent.
  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "small"}, {"language", nullptr}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "small"}));

  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "large-v3"}, {"language", "en"}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "large-v3", "en"}));

  // An empty text is a value and not an absence, so it travels as a third, empty argument.
  ASSERT_TRUE(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}, {"language", ""}}).ok());
  EXPECT_EQ(root.arguments(kScript), Json({"/m.wav", "base", ""}));
}

TEST(TranscribeAudio, WritesTheRecordsBackInTheirOwnFieldOrderWithoutUnknownFields) {
  FakeRoot root;
  root.script(kScript, kScriptAnswer);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // Compared as text, so key order and number form both count. The integer time `0` comes back as
  // `0.0` while `id` stays `0`, `words` moves ahead of `segments`, and `duration`, `speaker`,
  // `seek` and `probability` are gone.
  EXPECT_EQ(outcome.value().dump(),
            R"({"words":[{"word":"Hello","start":0.0,"end":0.5,"confidence":0.9}],)"
            R"("segments":[{"id":0,"start":0.0,"end":0.5,"text":" Hello",)"
            R"("words":[{"word":"Hello","start":0.0,"end":0.5,"confidence":0.9}]}],"language":"en"})");
}

TEST(TranscribeAudio, ReportsAFailedRunWithStatusAndBothOutputs) {
  FakeRoot root;
  // With nothing printed, both labels still appear, each followed by empty text.
  root.script(kScript, "", 2);
  EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}}).error(),
            "Python script failed: exit status: 2\nStdout: \nStderr: ");

  // Outputs are inserted untrimmed: the newline that ends `loading` stays and the report adds its
  // own, which gives the empty line before `Stderr:`.
  root.script(kScript, "loading\n", 1, "no such model: tiny.x\n");
  EXPECT_EQ(invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "tiny.x"}}).error(),
            "Python script failed: exit status: 1\nStdout: loading\n\nStderr: no such model: tiny.x\n");
}

TEST(TranscribeAudio, FindsTheScriptInTheRootNotInBackend) {
  FakeRoot root;
  // The only copy lies under `backend/` and would give a valid transcript, so a lookup there would
  // succeed and fail this test. Python does start, cannot open the file and exits with 2.
  root.script("backend/transcribe.py", kScriptAnswer);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  // `rfind(text, 0)` can match at position 0 alone, so a result of 0 means "starts with". What
  // follows is Python's own wording and is only searched for the file name.
  EXPECT_EQ(outcome.error().rfind("Python script failed: exit status: 2\n", 0), 0u) << outcome.error();
  EXPECT_NE(outcome.error().find("transcribe.py"), std::string::npos) << "Python names the missing script";
}

struct ParseCase {
  const char* name;
  // Printed by a script that ends successfully, so the error can come only from reading this text
  // and not from the run.
  const char* stdout_text;
  const char* detail;  // expected inside the error text
};

class TranscriptParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TranscriptParseTest, RejectsAnythingButOneCompleteTranscript) {
  FakeRoot root;
  root.script(kScript, GetParam().stdout_text);
  const Outcome outcome = invoke("transcribe_audio", {{"filePath", "/m.wav"}, {"modelName", "base"}});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().rfind("Failed to parse JSON: ", 0), 0u) << outcome.error();
  EXPECT_NE(outcome.error().find(GetParam().detail), std::string::npos) << outcome.error();
}

// The rows cover absent fields, numbers of the wrong kind and text that is not one JSON document.
// In `infinity` the bad value sits in the unknown field `x`, which would be dropped, yet it fails
// because the whole text must parse before its fields are looked at. Row names become part of the
// test names, so they must be unique and keep to letters, digits and underscores.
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
  // The error text alone would not show the order of events; this proves the check came before the
  // script started.
  EXPECT_FALSE(root.was_called(kScript));
}

// No FakeRoot is set up, and an empty name gets the same fixed answer as a real one, so the name
// is not validated here.
TEST(EnsureModel, AcceptsAnyNameOnThePool) {
  EXPECT_EQ(invoke("ensure_model", {{"modelName", ""}}).value(), "Model ready");
  EXPECT_EQ(invoke("ensure_model", {{"modelName", "large-v3"}}).value(), "Model ready");
}

}  // namespace
}  // namespace quillora

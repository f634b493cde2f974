/*
 * Checks the steps that turn a script's raw output into a record, from the smallest up: repairing
 * and trimming UTF-8 text, wording a wait status, reading one JSON document against a schema, and
 * running a script as a child process. The lower steps are called directly, while most
 * ScriptRunner tests place a Python script in a FakeRoot first. Failures come back as error text
 * whose start tells the stage: the script could not be started, it ended badly, or its output
 * could not be read.
 */
#include "lib/script_runner.hpp"
#include "lib/child_process.hpp"
#include "lib/utf8_text.hpp"
#include "test_support.hpp"

#include <sys/wait.h>

namespace quillora {
namespace {

using namespace testing_support;

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// Inside this unnamed namespace it hides the function of the same name in testing_support: lookup
// finds the inner one first, as names from the using-directive count as members of `quillora`.
const records::SchemaPtr& answer_schema() {
  static const auto schema = records::record(
      "Answer", {{"output_path", records::string_type()}, {"count", records::u64_type(), /*optional=*/true}});
  return schema;
}

TEST(Utf8Text, ReplacesEachIllFormedSubsequenceOnce) {
  EXPECT_EQ(utf8::lossy("plain é"), "plain é");
  // The literals are split because a hex escape takes in every hex digit that follows: `\xffb`
  // would be read as one escape.
  EXPECT_EQ(utf8::lossy("a\xff"
                        "b"),
            "a\uFFFD"
            "b");
  // A truncated three-byte sequence is one replacement; a stray continuation byte is another.
  EXPECT_EQ(utf8::lossy("\xE2\x82"
                        "x\x80"),
            "\uFFFDx\uFFFD");
  // After 0xED only 0x80 to 0x9F may follow, so 0xA0 ends the sequence at once and each of the
  // three bytes gets its own replacement, unlike the truncated sequence above.
  EXPECT_EQ(utf8::lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD") << "surrogates are not UTF-8";
  // The length is given because a C string would end at the NUL, which is valid UTF-8 and must be
  // kept.
  EXPECT_EQ(utf8::lossy(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  // The offset is that of the lead byte 0xC3 at index 2, not of the `(` after it that fails to
  // continue the sequence.
  EXPECT_EQ(utf8::first_invalid_byte("ok\xC3("), 2u);
  EXPECT_FALSE(utf8::first_invalid_byte("\xF0\x9F\x8E\xAC"));
}

TEST(Utf8Text, TrimsUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(utf8::trim(" \t\r\n{}\n\n"), "{}");
  // The no-break space, the ideographic space and the line separator go at the ends; the plain
  // space between the letters stays.
  EXPECT_EQ(utf8::trim("\u00A0\u3000x y\u2028"), "x y");
  EXPECT_EQ(utf8::trim("  "), "");
  EXPECT_EQ(utf8::trim("é"), "é");
}

TEST(ExitStatus, ReadsLikeAShellReport) {
  EXPECT_EQ(describe_wait_status(0), "exit status: 0");
  // A wait status holds the exit code in its second byte, so 2 << 8 = 512 is exit code 2. The low
  // seven bits hold the signal and 0x80 marks a core dump: SIGABRT | 0x80 = 6 + 128 = 134 below.
  EXPECT_EQ(describe_wait_status(2 << 8), "exit status: 2");
  EXPECT_EQ(describe_wait_status(SIGKILL), "signal: 9 (SIGKILL)");
  EXPECT_EQ(describe_wait_status(SIGABRT | 0x80), "signal: 6 (SIGABRT) (core dumped)");
}

struct ReadCase {
  const char* name;
  const char* stdout_text;
  const char* expected;  // the answer's JSON, or the start of the error text
  // Chooses the comparison too: a record must match `expected` whole, an error only at its start,
  // since the parser's own wording may follow.
  bool ok;
};

class ReadRecordTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRecordTest, ReadsExactlyOneDocumentOfTheRecord) {
  const ReadCase& c = GetParam();
  const Outcome outcome = scripts::read_record(c.stdout_text, *answer_schema());
  if (c.ok) {
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value().dump(), c.expected);
  } else {
    ASSERT_FALSE(outcome.ok()) << outcome.value().dump();
    EXPECT_EQ(outcome.error().rfind(c.expected, 0), 0u) << outcome.error();
  }
}

// Output follows the schema's order, so `count` given first is written second, and an absent
// `count` is left out rather than written as null. A bad byte is replaced before parsing, so it
// costs one character and not the whole answer. White space around the document is allowed, but a
// log line before or after it, or a second document, is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRecordTest,
    testing::Values(
        ReadCase{"surrounding_white_space", "\n  {\"output_path\": \"/o.mp4\"}\r\n\n", R"({"output_path":"/o.mp4"})",
                 true},
        ReadCase{"unknown_fields_dropped", R"({"extra":[1],"count":3,"output_path":"/o"})",
                 R"({"output_path":"/o","count":3})", true},
        ReadCase{"invalid_bytes_replaced", "{\"output_path\": \"/o\xff\"}", "{\"output_path\":\"/o\uFFFD\"}", true},
        ReadCase{"log_line_after_document", "{\"output_path\": \"/o\"}\nDone.\n", "Failed to parse JSON: ", false},
        ReadCase{"progress_line_before", "50%\n{\"output_path\": \"/o\"}", "Failed to parse JSON: ", false},
        ReadCase{"two_documents", "{\"output_path\": \"/a\"} {\"output_path\": \"/b\"}",
                 "Failed to parse JSON: ", false},
        ReadCase{"empty_output", "  \n", "Failed to parse JSON: ", false},
        ReadCase{"missing_field", R"({"count": 1})", "Failed to parse JSON: missing field `output_path`", false},
        ReadCase{"wrong_type", R"({"output_path": 5})",
                 "Failed to parse JSON: invalid type: integer `5`, expected a string at output_path", false},
        ReadCase{"not_an_object", "[]", "Failed to parse JSON: invalid type: sequence, expected struct Answer", false},
        ReadCase{"nan_is_not_json", R"({"output_path": "/o", "count": NaN})", "Failed to parse JSON: ", false}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ScriptRunner, PassesTheArgumentVectorUnchangedWithEmptyInput) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  // A shell would split, expand or drop several of these, so their unchanged arrival shows that
  // none stands in between. The `-v` comes after the script's name and therefore belongs to the
  // script, not to Python.
  const std::vector<std::string> arguments = {"sub", "two words", "", "$HOME `x` ;|*", "naïve", "-v"};
  const Outcome outcome = scripts::run_backend_script("tool.py", arguments, *answer_schema());
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome.value().at("output_path"), "/done");
  const Json call = root.call("backend/tool.py");
  EXPECT_EQ(call.at("args"), Json(arguments));
  EXPECT_EQ(call.at("stdin"), "");
}

TEST(ScriptRunner, ReportsTheThreeFailures) {
  FakeRoot root;
  root.script("backend/tool.py", "partial output", 3, "Traceback: boom \xff\n");
  // This form reports the error output alone; the exit status 3 and the partial output do not
  // appear.
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error(),
            "Python script failed: Traceback: boom \uFFFD\n");

  // The same script run with FullOutput gives status and both outputs. The bad byte is replaced in
  // this report as well.
  const Outcome full = scripts::run_for_record({paths::python_exe(),
                                                paths::PathResult{root.path() / "backend" / "tool.py", {}},
                                                {},
                                                scripts::FailureReport::FullOutput},
                                               *answer_schema());
  EXPECT_EQ(full.error(),
            "Python script failed: exit status: 3\nStdout: partial output\nStderr: Traceback: boom \uFFFD\n");

  root.script("backend/tool.py", "not json");
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error().rfind("Failed to parse JSON: ", 0),
            0u);

  // Without the interpreter the start itself fails, which has its own prefix. This step comes last
  // because nothing can run in this root afterwards.
  std::filesystem::remove(root.path() / ".venv" / "bin" / "python3");
  const std::string missing = scripts::run_backend_script("tool.py", {}, *answer_schema()).error();
  EXPECT_EQ(missing.rfind("Failed to run Python script: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
}

TEST(ScriptRunner, NamesTheSignalThatEndedTheScript) {
  FakeRoot root;
  // Written by hand because the script has to end by a signal. SIGKILL cannot be caught, so Python
  // gets no chance to turn it into an exit code.
  write_file(root.path() / "backend" / "tool.py", "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n");
  const Outcome outcome = scripts::run_for_record(
      {paths::python_exe(), paths::backend_script("tool.py"), {}, scripts::FailureReport::FullOutput},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Python script failed: signal: 9 (SIGKILL)\nStdout: \nStderr: ");
}

// A program argument ends at its first NUL, so `a\0b` would arrive as `a`. The runner refuses it
// instead of passing on a shortened value, and the script is not started.
TEST(ScriptRunner, RefusesAnArgumentThatCannotTravelWhole) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  const Outcome outcome = scripts::run_backend_script("tool.py", {std::string("a\0b", 3)}, *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to run Python script: nul byte found in provided data");
  EXPECT_FALSE(root.was_called("backend/tool.py"));
}

// The interpreter's path carries the error while the script's path is valid. The error comes back
// as it is, without the prefix that a failed start gets.
TEST(ScriptRunner, PathErrorsComeBeforeAnyStart) {
  const Outcome outcome = scripts::run_for_record(
      {paths::PathResult{std::nullopt, "Failed to get executable path"}, paths::PathResult{"/x.py", {}}, {}},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to get executable path");
}

}  // namespace
}  // namespace quillora

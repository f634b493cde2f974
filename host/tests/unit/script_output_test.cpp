/*
 * Checks how a finished script is reported: its wait status as readable text, and its standard
 * output as one JSON record or a parse error. The record cases are a table read against the answer
 * schema from the test support code, with full comparison for answers and a prefix for errors.
 */
#include "process/child_process.hpp"
#include "process/script_runner.hpp"
#include "test_support.hpp"

#include <sys/wait.h>

namespace quillora {
namespace {

using namespace testing_support;

// The statuses are built by hand in the layout Linux uses: the exit code sits in the second byte,
// so 2 << 8 is exit code 2, the low seven bits hold a signal, and 0x80 marks a core dump.
TEST(ExitStatus, ReadsLikeAShellReport) {
  EXPECT_EQ(describe_wait_status(0), "exit status: 0");
  EXPECT_EQ(describe_wait_status(2 << 8), "exit status: 2");
  EXPECT_EQ(describe_wait_status(SIGKILL), "signal: 9 (SIGKILL)");
  EXPECT_EQ(describe_wait_status(SIGABRT | 0x80), "signal: 6 (SIGABRT) (core dumped)");
}

struct ReadCase {
  const char* name;
  const char* stdout_text;
  const char* expected;  // the answer's JSON, or the start of the error text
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
    // Position 0 makes this a prefix test, since the parser's own wording may follow.
    EXPECT_EQ(outcome.error().rfind(c.expected, 0), 0u) << outcome.error();
  }
}

// White space around the document is fine, but any other text before or after it fails the whole
// read. Fields come out in the schema's order, not the input's: extra, count, output_path becomes
// output_path, count, and the undeclared extra is dropped.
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

}  // namespace
}  // namespace quillora

/*
 * Tests that text arriving in arbitrary pieces is handed on as whole lines. Each case feeds its
 * pieces in order to one splitter, which must keep an unfinished line between calls, and then ends
 * the stream to get the rest.
 */
#include "process/line_splitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;  // as the reads deliver them
  std::vector<std::string> lines;   // handed on, the last at the end of the stream
};

class LineSplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, HandsOnEachLineWholeOnceItHasEnded) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  // A view does not own its text, so each line is copied to outlive the call.
  const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  for (const std::string& piece : GetParam().pieces) splitter.feed(piece, collect);
  splitter.finish(collect);
  EXPECT_EQ(lines, GetParam().lines);
}

// In `empty_lines_are_lines` the two pieces hold four newlines, which gives three empty lines and
// "x". The newline at the very end starts no further line, so `finish` adds nothing there, whereas
// "two" without a newline is handed on by it.
INSTANTIATE_TEST_SUITE_P(Cases, LineSplitterTest,
                         testing::Values(SplitCase{"lines_in_one_read", {"one\ntwo\n"}, {"one", "two"}},
                                         SplitCase{"a_line_split_across_reads",
                                                   {"@quillora-pro", "gress {\"stage\"", ":\"engine\"}\nlog"},
                                                   {"@quillora-progress {\"stage\":\"engine\"}", "log"}},
                                         SplitCase{"a_read_that_ends_a_line_and_starts_the_next",
                                                   {"fir", "st\nsec", "ond\n"},
                                                   {"first", "second"}},
                                         SplitCase{"a_last_line_without_newline", {"one\n", "two"}, {"one", "two"}},
                                         SplitCase{"empty_lines_are_lines", {"\n", "\n\nx\n"}, {"", "", "", "x"}},
                                         SplitCase{"carriage_returns_stay_in_the_line", {"a\r\n"}, {"a\r"}},
                                         SplitCase{"nothing", {"", ""}, {}}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora

/*
 * Calls the script runner directly, without a command in between. A FakeRoot supplies the
 * interpreter and backend/tool.py, and each test checks the Outcome: a record on success, or the
 * exact text for a failed start, a bad exit or unreadable output. Two tests cover calls that must
 * be refused before a process exists.
 */
#include "process/script_runner.hpp"
#include "functional/command_support.hpp"

namespace quillora {
namespace {

using namespace testing_support;

TEST(ScriptRunner, PassesTheArgumentVectorUnchangedWithEmptyInput) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  // Values that a shell or careless joining would change: a space, an empty argument, expansion
  // characters, non-ASCII letters and a leading dash. They must arrive as six separate arguments.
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
  // The byte \xff is not valid UTF-8; the error text must show U+FFFD in its place rather than
  // fail or pass it through.
  root.script("backend/tool.py", "partial output", 3, "Traceback: boom \xff\n");
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error(),
            "Python script failed: Traceback: boom \uFFFD\n");

  // The same failure with FullOutput adds the exit status and standard output, which the short
  // form above leaves out.
  const Outcome full = scripts::run_for_record({paths::python_exe(),
                                                paths::PathResult{root.path() / "backend" / "tool.py", {}},
                                                {},
                                                scripts::FailureReport::FullOutput},
                                               *answer_schema());
  EXPECT_EQ(full.error(),
            "Python script failed: exit status: 3\nStdout: partial output\nStderr: Traceback: boom \uFFFD\n");

  // The script now exits normally, so the fault lies in its output alone.
  root.script("backend/tool.py", "not json");
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error().rfind("Failed to parse JSON: ", 0),
            0u);

  std::filesystem::remove(root.path() / ".venv" / "bin" / "python3");
  const std::string missing = scripts::run_backend_script("tool.py", {}, *answer_schema()).error();
  EXPECT_EQ(missing.rfind("Failed to run Python script: ", 0), 0u) << missing;
  // The system's reason must follow the prefix, so that a missing interpreter can be told from
  // other start failures.
  EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
}

TEST(ScriptRunner, NamesTheSignalThatEndedTheScript) {
  FakeRoot root;
  // SIGKILL cannot be caught, so the script ends without an exit status or any output. The error
  // names the signal instead, and both output parts stay empty.
  write_file(root.path() / "backend" / "tool.py", "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n");
  const Outcome outcome = scripts::run_for_record(
      {paths::python_exe(), paths::backend_script("tool.py"), {}, scripts::FailureReport::FullOutput},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Python script failed: signal: 9 (SIGKILL)\nStdout: \nStderr: ");
}

TEST(ScriptRunner, RefusesAnArgumentThatCannotTravelWhole) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  // The length 3 is needed: built from the literal alone, the string would end at the NUL and be
  // just "a". Process arguments end at a NUL too, so this one would reach the script cut short.
  const Outcome outcome = scripts::run_backend_script("tool.py", {std::string("a\0b", 3)}, *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to run Python script: nul byte found in provided data");
  EXPECT_FALSE(root.was_called("backend/tool.py"));
}

TEST(ScriptRunner, PathErrorsComeBeforeAnyStart) {
  // The interpreter's PathResult carries an error instead of a path. That error is returned as it
  // stands, without the "Failed to run Python script" prefix.
  const Outcome outcome = scripts::run_for_record(
      {paths::PathResult{std::nullopt, "Failed to get executable path"}, paths::PathResult{"/x.py", {}}, {}},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to get executable path");
}

}  // namespace
}  // namespace quillora

/*
 * Runs real child processes and checks how their output, exit status and failures come back as an
 * answer or an error text. The script runner tests put a small Python script into a temporary
 * root, run it and compare the outcome, mostly word for word. The ChildProcess tests give inline
 * programs to run_child and look at the raw bytes and the status text. Those that stop a child go
 * through one helper, which cancels after the child has said it is ready, so that the signal
 * cannot arrive before the child's own setup is done.
 */
#include "process/script_runner.hpp"
#include "functional/command_support.hpp"
#include "process/child_process.hpp"

#include <signal.h>

#include <algorithm>

namespace quillora {
namespace {

using namespace testing_support;

TEST(ScriptRunner, PassesTheArgumentVectorUnchangedWithEmptyInput) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  // Each of these would change on its way through a shell: "two words" would split, the empty text
  // would vanish, and $HOME and the backquotes would be expanded.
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
  // The byte \xff is not valid UTF-8 and comes back as U+FFFD. This report leaves out the exit
  // status 3 and the standard output.
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error(),
            "Python script failed: Traceback: boom \uFFFD\n");

  // The same failing script with the full report: status and standard output are added. "partial
  // output" ends without a newline, so the break before "Stderr:" belongs to the report.
  const Outcome full = scripts::run_for_record({paths::python_exe(),
                                                paths::PathResult(root.path() / "backend" / "tool.py"),
                                                {},
                                                scripts::FailureReport::FullOutput},
                                               *answer_schema());
  EXPECT_EQ(full.error(),
            "Python script failed: exit status: 3\nStdout: partial output\nStderr: Traceback: boom \uFFFD\n");

  root.script("backend/tool.py", "not json");
  EXPECT_EQ(scripts::run_backend_script("tool.py", {}, *answer_schema()).error().rfind("Failed to parse JSON: ", 0),
            0u);

  // Without the interpreter the start itself fails, which has its own prefix, apart from that of a
  // script that ran and failed.
  std::filesystem::remove(root.path() / ".venv" / "bin" / "python3");
  const std::string missing = scripts::run_backend_script("tool.py", {}, *answer_schema()).error();
  EXPECT_EQ(missing.rfind("Failed to run Python script: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
}

TEST(ScriptRunner, NamesTheSignalThatEndedTheScript) {
  FakeRoot root;
  // SIGKILL cannot be caught, so the script ends without an exit status and the report has to name
  // the signal instead.
  write_file(root.path() / "backend" / "tool.py", "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n");
  const Outcome outcome = scripts::run_for_record(
      {paths::python_exe(), paths::backend_script("tool.py"), {}, scripts::FailureReport::FullOutput},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Python script failed: signal: 9 (SIGKILL)\nStdout: \nStderr: ");
}

TEST(ScriptRunner, RefusesAnArgumentThatCannotTravelWhole) {
  FakeRoot root;
  root.script("backend/tool.py", R"({"output_path": "/done"})");
  // The explicit length 3 keeps the nul inside the string. The system ends an argument at its
  // first nul, so a child would see just "a".
  const Outcome outcome = scripts::run_backend_script("tool.py", {std::string("a\0b", 3)}, *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to run Python script: nul byte found in provided data");
  EXPECT_FALSE(root.was_called("backend/tool.py"));
}

TEST(ScriptRunner, PathErrorsComeBeforeAnyStart) {
  // The interpreter's path is already a failure, so its text comes back as it is, without a
  // "Python script" prefix.
  const Outcome outcome = scripts::run_for_record(
      {paths::PathResult::failure("Failed to get executable path"), paths::PathResult(paths::fs::path("/x.py")), {}},
      *answer_schema());
  EXPECT_EQ(outcome.error(), "Failed to get executable path");
}

TEST(ChildProcess, ReadsBothPipesWhileTheChildWrites) {
  // A reader of one pipe at a time would wait on standard output while the child waits on a full
  // standard error.
  const std::string script = "import sys\nsys.stderr.write('e' * 1000000 + '\\n')\nsys.stdout.write('o' * 1000000)\n";
  std::size_t longest_line = 0;
  // Runs once without a line callback and once with one; both must collect the same bytes. A
  // million bytes is far more than a pipe holds by default.
  for (const ChildWatch& watch : {ChildWatch{}, ChildWatch{[&](std::string_view line) {
                                    longest_line = std::max(longest_line, line.size());
                                    return true;
                                  }}}) {
    const auto started = run_child({"/usr/bin/python3", "-c", script}, std::nullopt, watch);
    ASSERT_TRUE(started) << started.error();
    const ChildRun& run = *started;
    EXPECT_TRUE(run.succeeded) << run.status_text;
    EXPECT_EQ(run.stdout_bytes, std::string(1000000, 'o'));
    EXPECT_EQ(run.stderr_bytes, std::string(1000000, 'e') + "\n");
  }
  // Standard error holds 1000001 bytes, but the callback sees 1000000: the newline is not part of
  // the line.
  EXPECT_EQ(longest_line, 1000000u) << "a line longer than any one read arrives whole";
}

// A child that writes "ready" on standard error once it is ready to be stopped, and then sleeps far
// longer than any test may take.
ChildRun stopped_when_ready(const std::string& setup) {
  // The setup stands after the imports, which it uses, and before "ready", so it is in force when
  // the stop comes.
  const std::string script = "import signal, subprocess, sys, time\n" + setup +
                             "sys.stderr.write('ready\\n')\nsys.stderr.flush()\ntime.sleep(600)\n";
  g_autoptr(GCancellable) stop = g_cancellable_new();
  const ChildWatch watch{[&](std::string_view line) {
                           if (line == "ready") g_cancellable_cancel(stop);
                           return true;
                         },
                         stop};
  return run_child({"/usr/bin/python3", "-c", script}, std::nullopt, watch).value();
}

TEST(ChildProcess, AStopEndsTheChildWithSigtermAndWithSigkillWhenItIgnoresThat) {
  const ChildRun terminated = stopped_when_ready("");
  EXPECT_TRUE(terminated.stopped);
  EXPECT_FALSE(terminated.succeeded);
  EXPECT_EQ(terminated.status_text, "signal: 15 (SIGTERM)");
  EXPECT_EQ(terminated.stderr_bytes, "ready\n");

  // The child ignores SIGTERM before it reports ready, so the stop has to go on to SIGKILL.
  const ChildRun killed = stopped_when_ready("signal.signal(signal.SIGTERM, signal.SIG_IGN)\n");
  EXPECT_TRUE(killed.stopped);
  EXPECT_EQ(killed.status_text, "signal: 9 (SIGKILL)");
}

TEST(ChildProcess, AStoppedRunEndsWithTheChildWhileItsOwnChildStillHoldsThePipes) {
  // The grandchild inherits both pipes and outlives the child, as a tool the script started may.
  const ChildRun run =
      stopped_when_ready("grandchild = subprocess.Popen(['sleep', '600'])\nsys.stderr.write(f'{grandchild.pid}\\n')\n");
  EXPECT_EQ(run.status_text, "signal: 15 (SIGTERM)");
  // stoi stops at the first character that is no digit: "4711\nready\n" gives 4711.
  const pid_t grandchild = std::stoi(run.stderr_bytes);  // the line before "ready"
  // A result of 0 shows that the grandchild was still there, and the signal ends its long sleep.
  EXPECT_EQ(kill(grandchild, SIGKILL), 0) << "it still ran";
}

}  // namespace
}  // namespace quillora

/*
 * Covers the commands that keep files for the application: the autosave snapshot, the Projects
 * directory and the error log. Environment variables send each of them to a temporary folder, and
 * the tests look at the command's answer as well as the files it left. Much of the code provokes
 * real system failures, such as a directory in place of a file or a file size limit, to check the
 * error text and that earlier data survives.
 */
#include "functional/command_support.hpp"
#include "storage/autosave_store.hpp"
#include "storage/user_dirs.hpp"

#include <sys/resource.h>

#include <csignal>

namespace quillora {
namespace {

using namespace testing_support;

// A per-user data directory in a temporary folder (XDG_DATA_HOME), created as the web view would.
class AutosaveTest : public testing::Test {
 protected:
  // The directory is made here because write_autosave does not create it; without it the write
  // tests would fail.
  AutosaveTest() : env_("XDG_DATA_HOME", base_.path().string()) { std::filesystem::create_directories(data_dir()); }
  fs::path data_dir() const { return base_.path() / "com.quillora.app"; }
  fs::path autosave() const { return data_dir() / "autosave.json"; }

  // Declared before env_, whose initialiser needs its path.
  TempDir base_;
  ScopedEnv env_;
};

TEST_F(AutosaveTest, StoresReadsAndDeletesTheSnapshot) {
  EXPECT_TRUE(invoke("read_autosave").value().is_null()) << "no snapshot is null, not an error";
  ASSERT_TRUE(invoke("write_autosave", {{"data", "{\"v\":1,\"name\":\"Café\"}"}}).ok());
  EXPECT_EQ(invoke("read_autosave").value(), "{\"v\":1,\"name\":\"Café\"}");
  // A second write replaces the first completely. The file is read directly here, to show that it
  // holds the text itself with nothing around it.
  ASSERT_TRUE(invoke("write_autosave", {{"data", "second"}}).ok());
  EXPECT_EQ(read_file(autosave()), "second");

  ASSERT_TRUE(invoke("write_autosave", {{"data", ""}}).ok());
  EXPECT_EQ(invoke("read_autosave").value(), "") << "an empty snapshot is text, not null";

  EXPECT_TRUE(invoke("delete_autosave").ok());
  EXPECT_TRUE(invoke("delete_autosave").ok()) << "deleting twice succeeds";
  EXPECT_TRUE(invoke("read_autosave").value().is_null());
  // The directory must be completely empty: neither the snapshot nor anything used while writing
  // it may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_dir()), fs::directory_iterator()), 0)
      << "no temporary files are left behind";
}

TEST_F(AutosaveTest, ReportsUnreadableSnapshots) {
  // The byte \xff never occurs in UTF-8, so the text cannot be returned and the read must fail
  // instead of altering it.
  write_file(autosave(), "bad \xff bytes");
  EXPECT_EQ(invoke("read_autosave").error(), "Failed to read autosave: stream did not contain valid UTF-8");
  fs::remove(autosave());
  // A directory under the snapshot's name exists but is no file, so reading and deleting report an
  // error instead of treating it as no snapshot.
  fs::create_directory(autosave());
  EXPECT_EQ(invoke("read_autosave").error(), "Failed to read autosave: Is a directory");
  EXPECT_EQ(invoke("delete_autosave").error(), "Failed to delete autosave: Is a directory");
}

TEST_F(AutosaveTest, NeverCreatesTheDataDirectory) {
  fs::remove_all(data_dir());
  const std::string error = invoke("write_autosave", {{"data", "x"}}).error();
  EXPECT_EQ(error.rfind("Failed to write autosave: ", 0), 0u) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(data_dir()));
  // For reading and deleting, a missing directory is the same as a missing snapshot: null and
  // success. Only writing fails.
  EXPECT_TRUE(invoke("read_autosave").value().is_null());
  EXPECT_TRUE(invoke("delete_autosave").ok());
}

TEST_F(AutosaveTest, AWriteThatFailsHalfWayKeepsThePreviousSnapshot) {
  ASSERT_TRUE(invoke("write_autosave", {{"data", "previous snapshot"}}).ok());
  // Let the disk "fill up" after 4 KiB: writing past the limit fails with EFBIG.
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  rlimit small = original;
  // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one back to its original value.
  small.rlim_cur = 4096;
  // Going past the limit also raises SIGXFSZ, which by default ends the process. Ignored, it
  // leaves write() to fail with EFBIG.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 65536 bytes against a limit of 4096, so the failure comes after part of the data can already
  // have been written.
  const Outcome outcome = invoke("write_autosave", {{"data", std::string(64 * 1024, 'n')}});
  // Limit and signal handling belong to the whole process, so both are restored before any check
  // runs.
  setrlimit(RLIMIT_FSIZE, &original);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(outcome.error(), "Failed to write autosave: write failed: File too large");
  EXPECT_EQ(invoke("read_autosave").value(), "previous snapshot");
  // The one entry left is autosave.json; the unfinished data must not stay behind under another
  // name.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_dir()), fs::directory_iterator()), 1);
}

TEST(ProjectsDirectory, IsCreatedUnderTheProjectRootAndReportedEachTime) {
  FakeRoot root;
  const Outcome first = invoke("get_projects_directory");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value(), (root.path() / "Projects").string());
  EXPECT_TRUE(fs::is_directory(root.path() / "Projects"));
  // The directory exists by now, and the second call must accept that and give the same path.
  EXPECT_EQ(invoke("get_projects_directory").value(), first.value());

  write_file(root.path() / "blocked", "a file");
  // The root is now a regular file, so a directory cannot be created beneath it and the system
  // answers "Not a directory".
  ScopedEnv blocked("APP_RESOURCE_DIR", (root.path() / "blocked").string());
  EXPECT_EQ(invoke("get_projects_directory").error(), "Failed to create Projects directory: Not a directory");
}

TEST(LogError, WritesTheRecordToTheStateDirectoryLog) {
  TempDir state;
  ScopedEnv env("XDG_STATE_HOME", state.path().string());
  const Outcome outcome =
      invoke("log_error", {{"message", "Cannot read x"}, {"stack", "at f (a.js:1)"}, {"componentStack", ""}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.value().is_null());
  const std::string log = read_file(state.path() / "com.quillora.app" / "logs" / "quillora.log");
  // The three arguments end up in one record. The empty component stack keeps its label, so the
  // line ends right after "Component: ".
  EXPECT_NE(log.find("[error] [Frontend Error] Cannot read x \u2014 Stack: at f (a.js:1) \u2014 Component: \n"),
            std::string::npos)
      << log;
}

TEST(LogError, NeverFailsWhenTheLogCannotBeWritten) {
  TempDir state;
  // A file with the folder's name prevents the log directory from being created.
  write_file(state.path() / "com.quillora.app", "a file where the folder should be");
  ScopedEnv env("XDG_STATE_HOME", state.path().string());
  EXPECT_TRUE(invoke("log_error", {{"message", "m"}, {"stack", ""}, {"componentStack", ""}}).ok());
  // Tolerance covers only the writing: a request without one of its required arguments is still
  // refused.
  EXPECT_EQ(invoke("log_error", {{"message", "m"}, {"componentStack", ""}}).error(),
            "invalid args `stack` for command `log_error`: command log_error missing required key stack");
}

}  // namespace
}  // namespace quillora

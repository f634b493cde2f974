// SIGKILL of a writer while it replaces a 12 MB file (the size of a long project), at random
// moments: the file must always be one whole version, and whatever temporary file a kill leaves
// must be gone after the next write. QUILLORA_CRASH_KILLS sets the number of kills (the
// benchmark asks for more); the figures are printed for it.

#include "storage/atomic_file.hpp"
#include "test_support.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

extern char** environ;

namespace quillora {
namespace {

using namespace testing_support;

constexpr std::size_t kProjectBytes = 12 * 1024 * 1024;
constexpr int kDefaultKills = 20;

int kills_wanted() {
  const char* text = std::getenv("QUILLORA_CRASH_KILLS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : kDefaultKills;
}

// Whole: exactly the expected size, one letter throughout.
bool is_whole_version(const fs::path& path) {
  const std::string contents = read_file(path);
  return contents.size() == kProjectBytes && contents.find_first_not_of(contents.front()) == std::string::npos;
}

int temporary_files_of(const fs::path& target) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(target.parent_path()))
    count += is_temporary_file_of(entry.path(), target);
  return count;
}

pid_t start_writer(const fs::path& target) {
  const std::string program = QUILLORA_ATOMIC_WRITE_LOOP;
  const std::string target_text = target.string();
  const std::string bytes = std::to_string(kProjectBytes);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(target_text.c_str()),
                  const_cast<char*>(bytes.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

TEST(CrashDuringSave, EveryKillLeavesAWholeFileAndTheNextWriteRemovesWhatItLeft) {
  TempDir dir;
  const fs::path target = dir.path() / "talk.qprj";
  ASSERT_TRUE(write_file_atomically(target, std::string(kProjectBytes, 'z')));
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Long enough to land anywhere in a write (one takes some 20-150 ms here), short enough to
  // land inside the first ones too.
  std::uniform_int_distribution<int> delay_ms(1, 250);

  const int kills = kills_wanted();
  int intact = 0;
  int kills_leaving_a_temporary = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t writer = start_writer(target);
    ASSERT_GT(writer, 0) << "cannot start " << QUILLORA_ATOMIC_WRITE_LOOP;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own, status " << status;
    intact += is_whole_version(target);
    kills_leaving_a_temporary += temporary_files_of(target) > 0;
    // The next writer sweeps what this one left, so leftovers never pile up.
    EXPECT_LE(temporary_files_of(target), 1) << "after kill " << kill;
  }
  ASSERT_TRUE(write_file_atomically(target, std::string(kProjectBytes, 'y')));
  const int left_after_next_write = temporary_files_of(target);
  std::printf(
      "crash figures: %d kills, %d files intact, %d kills left a temporary file, %d left after the next "
      "write (seed %u)\n",
      kills, intact, kills_leaving_a_temporary, left_after_next_write, seed);
  EXPECT_EQ(intact, kills) << "seed " << seed;
  EXPECT_EQ(left_after_next_write, 0);
  EXPECT_TRUE(is_whole_version(target));
}

}  // namespace
}  // namespace quillora

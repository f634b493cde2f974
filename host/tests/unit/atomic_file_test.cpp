/*
 * Checks reading whole files and replacing a file through a temporary file beside it. The read
 * tests compare contents, error texts and the size limit. The others fix which names count as a
 * target's temporary files, and then that a write clears away those whose writer has died while it
 * keeps everything else in the folder.
 */
#include "storage/atomic_file.hpp"
#include "handles/file_descriptor.hpp"
#include "test_support.hpp"

#include <fcntl.h>
#include <sys/file.h>

namespace quillora {
namespace {

using namespace testing_support;

// Sorted because a directory is listed in no fixed order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReadsWholeFiles) {
  TempDir folder;
  // Files of a megabyte and more are read into memory faulted in ahead of the read.
  std::string large(3'000'017, '\0');
  // The pattern repeats every 23 bytes, which divides no power of two, so a block read twice or
  // put in the wrong place would show.
  for (std::size_t i = 0; i < large.size(); i++) large[i] = static_cast<char>('a' + i % 23);
  for (const std::string& contents : {std::string(), std::string("Grüße"), std::string(200000, 'x'), large}) {
    const auto path = folder.path() / "file";
    write_file(path, contents);
    const auto read = read_whole_file(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, contents);
  }
  const auto missing = read_whole_file(folder.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(AtomicFile, RefusesFilesLargerThanTheLimit) {
  TempDir folder;
  const auto path = folder.path() / "file";
  write_file(path, std::string(2'000'001, 'x'));
  // The limit is inclusive: 2000001 bytes are refused at 2000000 and read at 2000001.
  const auto refused = read_whole_file(path, 2'000'000);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the file is too large: 2000001 bytes, at most 2000000");
  EXPECT_TRUE(read_whole_file(path, 2'000'001));
}

TEST(AtomicFile, RecognisesOnlyTheTemporaryNamesOfItsTarget) {
  const fs::path target = "/p/talk.qprj";
  // The suffix is six letters or digits; "XXXXXX" fits that too.
  for (const char* name : {".talk.qprj.tmp-a1B2c3", ".talk.qprj.tmp-XXXXXX"}) {
    EXPECT_TRUE(is_temporary_file_of(fs::path("/p") / name, target)) << name;
  }
  // In turn: five characters, seven, no leading dot, another target, no suffix, the target itself
  // and an empty suffix.
  for (const char* name : {".talk.qprj.tmp-a1B2c", ".talk.qprj.tmp-a1B2c3x", "talk.qprj.tmp-a1B2c3",
                           ".other.qprj.tmp-a1B2c3", ".talk.qprj", "talk.qprj", ".talk.qprj.tmp-"}) {
    EXPECT_FALSE(is_temporary_file_of(fs::path("/p") / name, target)) << name;
  }
}

TEST(AtomicFile, TheNextWriteRemovesWhatAKilledWriterLeftAndNothingElse) {
  TempDir dir;
  const fs::path target = dir.path() / "talk.qprj";
  write_file(target, "old");
  // Left by writers killed before their rename: nobody holds their lock.
  write_file(dir.path() / ".talk.qprj.tmp-a1B2c3", "half");
  write_file(dir.path() / ".talk.qprj.tmp-Zz9Yy8", "");
  // Not this target's, or not a file: kept.
  write_file(dir.path() / ".other.qprj.tmp-a1B2c3", "other");
  fs::create_directory(dir.path() / ".talk.qprj.tmp-folder");
  // "folder" and "linked" have six letters, so these names do match; the two entries are kept for
  // what they are.
  fs::create_symlink(target, dir.path() / ".talk.qprj.tmp-linked");
  // A write in progress in another process or thread holds the lock on its file: kept.
  write_file(dir.path() / ".talk.qprj.tmp-inuse1", "busy");
  // The lock belongs to this open file and not to the process, so it also holds against a write
  // from this same process. The descriptor must stay open until that write is done.
  const FileDescriptor busy(::open((dir.path() / ".talk.qprj.tmp-inuse1").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(busy.get(), LOCK_EX), 0);

  ASSERT_TRUE(write_file_atomically(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".other.qprj.tmp-a1B2c3", ".talk.qprj.tmp-folder", ".talk.qprj.tmp-inuse1",
                                      ".talk.qprj.tmp-linked", "talk.qprj"}));
}

}  // namespace
}  // namespace quillora

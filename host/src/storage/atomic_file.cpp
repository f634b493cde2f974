#include "storage/atomic_file.hpp"

#include "handles/file_descriptor.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillora {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kUniqueCharacters = 6;  // the XXXXXX of mkstemp
// A sweeper may remove a new temporary file in the moment between its creation and its lock;
// the writer then notices and makes another. More than a few rounds means something is wrong.
constexpr int kCreateAttempts = 4;

// A buffer this large is fresh memory from the kernel (the allocator maps it for itself),
// whose pages fault in one at a time as the read fills them: some 3,000 faults for a
// five-hour project's 12 MB. Asking for them in one call is cheaper; a kernel before 5.14
// ignores the hint and faults as usual. Huge pages are not asked for: where the kernel
// compacts memory for them on demand, a first request can stall (measured on a virtual
// machine: the first 12 MB read of a session took 18-21 ms into huge pages, 4 ms into small
// ones; later reads took some 2 ms less into huge pages).
constexpr std::size_t kPrefaultFrom = 1 << 20;

void prefault(char* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

std::string temporary_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + std::string(kTemporaryMark);
}

// Closes its descriptor and removes the temporary file unless the write was committed. The file
// is locked (flock) for as long as the descriptor is open, which tells a sweeping writer that it
// is in use; the kernel drops the lock when the process dies, however it dies.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path_template) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      std::vector<char> buffer(path_template.begin(), path_template.end());
      buffer.push_back('\0');
      FileDescriptor fd(mkstemp(buffer.data()));
      if (!fd.ok()) return;
      struct stat status {};
      if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &status) == 0 && status.st_nlink > 0) {
        fd_ = std::move(fd);
        path_.assign(buffer.data());
        return;
      }
      // Removed by a sweep before the lock was taken (or the lock failed): start over.
    }
    errno = EAGAIN;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
    fd_.close();
  }

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  bool close_descriptor() { return fd_.close(); }
  void commit() { committed_ = true; }

 private:
  std::string path_;
  FileDescriptor fd_;
  bool committed_ = false;
};

std::string errno_text() { return std::strerror(errno); }

// Removes the temporary files of earlier writes to `target` whose writers are gone: a live
// writer holds the lock on its file, so a file whose lock can be taken was abandoned (its
// writer was killed between creating and renaming it). Anything that fails is left alone.
void remove_abandoned_temporaries(const std::filesystem::path& folder, const std::filesystem::path& target) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    const std::filesystem::path& candidate = entry.path();
    if (!is_temporary_file_of(candidate, target)) continue;
    const FileDescriptor fd(::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.ok() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Only the file just locked, and only a regular one, is removed under that name.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd.get(), &locked) == 0 && ::lstat(candidate.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
        locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
      ::unlink(candidate.c_str());
    }
  }
}

}  // namespace

bool is_temporary_file_of(const std::filesystem::path& candidate, const std::filesystem::path& target) {
  const std::string name = candidate.filename().string();
  const std::string prefix = temporary_prefix(target);
  return name.size() == prefix.size() + kUniqueCharacters && name.compare(0, prefix.size(), prefix) == 0;
}

Result<> write_file_atomically(const std::filesystem::path& target, std::string_view contents) {
  const auto failed = [](std::string reason) { return Result<>::failure(std::move(reason)); };
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  remove_abandoned_temporaries(folder, target);
  TemporaryFile temporary((folder / (temporary_prefix(target) + "XXXXXX")).string());
  if (temporary.fd() < 0) return failed("cannot create a temporary file in " + folder.string() + ": " + errno_text());

  // Keep the permissions of a file being replaced; new files get the usual 0644.
  struct stat existing {};
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  ::fchmod(temporary.fd(), mode);

  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(temporary.fd(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failed("write failed: " + errno_text());
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(temporary.fd()) != 0) return failed("flush failed: " + errno_text());
  if (!temporary.close_descriptor()) return failed("close failed: " + errno_text());
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) return failed("rename failed: " + errno_text());
  temporary.commit();
  // Make the rename itself durable.
  if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.ok()) {
    ::fsync(dir.get());
  }
  return Done{};
}

Result<std::string> read_whole_file(const std::filesystem::path& path, std::size_t most) {
  const auto too_large = [&](std::size_t size) {
    return Result<std::string>::failure("the file is too large: " + std::to_string(size) + " bytes, at most " +
                                        std::to_string(most));
  };
  // One allocation of the file's size and plain reads: project files can be tens of megabytes.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!file.ok() || ::fstat(file.get(), &info) != 0) return Result<std::string>::failure(errno_text());
  if (static_cast<std::size_t>(info.st_size) > most) return too_large(static_cast<std::size_t>(info.st_size));
  // A byte more than the file holds: the read that finds its end then needs no larger buffer
  // (growing it would copy the whole file).
  std::string contents;
  contents.reserve(static_cast<std::size_t>(info.st_size) + 1);
  if (contents.capacity() >= kPrefaultFrom) prefault(contents.data(), contents.capacity());
  contents.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == contents.size()) contents.resize(contents.size() + 64 * 1024);  // the file grew
    const ssize_t count = ::read(file.get(), contents.data() + filled, contents.size() - filled);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return Result<std::string>::failure(errno_text());
    }
    filled += static_cast<std::size_t>(count);
    if (filled > most) return too_large(filled);  // it grew past the limit while being read
  }
  contents.resize(filled);
  return contents;
}

}  // namespace quillora

#include "storage/atomic_file.hpp"

#include "handles/file_descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quillora {
namespace {

// Closes its descriptor and removes the temporary file unless the write was committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path_template) : path_(std::move(path_template)) {
    std::vector<char> buffer(path_.begin(), path_.end());
    buffer.push_back('\0');
    fd_ = FileDescriptor(mkstemp(buffer.data()));
    path_.assign(buffer.data());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    fd_.close();
    if (!committed_) ::unlink(path_.c_str());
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

}  // namespace

std::optional<std::string> write_file_atomically(const std::filesystem::path& target, std::string_view contents) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  TemporaryFile temporary((folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string());
  if (temporary.fd() < 0) return "cannot create a temporary file in " + folder.string() + ": " + errno_text();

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
      return "write failed: " + errno_text();
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(temporary.fd()) != 0) return "flush failed: " + errno_text();
  if (!temporary.close_descriptor()) return "close failed: " + errno_text();
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) return "rename failed: " + errno_text();
  temporary.commit();
  // Make the rename itself durable.
  if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.ok()) {
    ::fsync(dir.get());
  }
  return std::nullopt;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& error) {
  // One allocation of the file's size and plain reads: project files can be tens of megabytes.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!file.ok() || ::fstat(file.get(), &info) != 0) {
    error = errno_text();
    return std::nullopt;
  }
  std::string contents(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == contents.size()) contents.resize(contents.size() + 64 * 1024);  // the file grew
    const ssize_t count = ::read(file.get(), contents.data() + filled, contents.size() - filled);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno_text();
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(count);
  }
  contents.resize(filled);
  return contents;
}

}  // namespace quillora

/*
 * Reads, replaces and deletes one snapshot file in the per-user data directory and turns each
 * result into an `Outcome`. A call without a directory fails before the disk is touched. Reading
 * keeps a file that does not exist apart from one that cannot be read, so having no snapshot yet
 * is a success with null. No state is kept between calls.
 */
#include "storage/autosave_store.hpp"

#include "handles/file_descriptor.hpp"
#include "storage/atomic_file.hpp"
#include "text/utf8_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillora::autosave {
namespace {

constexpr const char* kNoDataDirectory = "No app data directory: no home directory could be determined";

struct FileRead {
  std::optional<std::string> contents;
  // Set only when `open` reports ENOENT; `contents` and `error` are then both empty.
  bool missing = false;
  std::string error;
};

FileRead read_bytes(const std::filesystem::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) {
    if (errno == ENOENT) return {std::nullopt, true, {}};
    return {std::nullopt, false, std::strerror(errno)};
  }
  std::string contents;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return {std::nullopt, false, std::strerror(errno)};
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  return {std::move(contents), false, {}};
}

}  // namespace

Outcome read(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  FileRead file = read_bytes(*data_dir / kFileName);
  if (file.missing) return Outcome::success(nullptr);
  if (!file.contents) return Outcome::failure("Failed to read autosave: " + file.error);
  // Bytes that are not UTF-8 fail the whole read; they are not repaired with `lossy`, which would
  // silently change the snapshot.
  if (utf8::first_invalid_byte(*file.contents)) {
    return Outcome::failure("Failed to read autosave: stream did not contain valid UTF-8");
  }
  return Outcome::success(std::move(*file.contents));
}

Outcome write(const std::optional<std::filesystem::path>& data_dir, std::string_view data) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  // The reason can quote the folder's path, whose bytes need not be UTF-8.
  if (auto error = write_file_atomically(*data_dir / kFileName, data)) {
    return Outcome::failure("Failed to write autosave: " + utf8::lossy(*error));
  }
  return Outcome::success(nullptr);
}

Outcome remove(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  const std::filesystem::path path = *data_dir / kFileName;
  // A snapshot that is already gone counts as deleted, so the call can be repeated.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Outcome::failure(std::string("Failed to delete autosave: ") + std::strerror(errno));
  }
  return Outcome::success(nullptr);
}

}  // namespace quillora::autosave

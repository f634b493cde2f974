/*
 * Reads, replaces and deletes one snapshot file under the data directory handed in with each call.
 * No state is kept between calls, and a missing directory is refused before the disk is touched.
 * Failures come back as an Outcome whose text says which of the three operations failed.
 */
#include "storage/autosave_store.hpp"

#include "storage/atomic_file.hpp"
#include "text/utf8_text.hpp"

#include <system_error>

namespace quillora::autosave {
namespace {

constexpr const char* kNoDataDirectory = "No app data directory: no home directory could be determined";

}  // namespace

Outcome read(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  const std::filesystem::path path = *data_dir / kFileName;
  std::error_code missing;
  // No snapshot yet is a success with null, not an error. If the check itself fails, the read
  // below runs anyway and supplies the reason.
  if (!std::filesystem::exists(path, missing) && !missing) return Outcome::success(nullptr);
  // Within the same size as any file the page reads whole.
  auto contents = read_whole_file(path);
  if (!contents) return Outcome::failure("Failed to read autosave: " + contents.error());
  // Tests whether a position came back, not its value, so a bad byte at position 0 is refused too.
  if (utf8::first_invalid_byte(*contents)) {
    return Outcome::failure("Failed to read autosave: stream did not contain valid UTF-8");
  }
  return Outcome::success(std::move(*contents));
}

Outcome write(const std::optional<std::filesystem::path>& data_dir, std::string_view data) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  if (auto written = write_file_atomically(*data_dir / kFileName, data); !written) {
    return Outcome::failure("Failed to write autosave: " + utf8::lossy(written.error()));
  }
  return Outcome::success(nullptr);
}

Outcome remove(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  const std::filesystem::path path = *data_dir / kFileName;
  // A file that is already gone counts as deleted, so repeating the delete succeeds.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Outcome::failure(std::string("Failed to delete autosave: ") + std::strerror(errno));
  }
  return Outcome::success(nullptr);
}

}  // namespace quillora::autosave

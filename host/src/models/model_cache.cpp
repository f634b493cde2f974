/*
 * Finds downloaded models on disk, measures them and decides whether a path names one of them. A
 * listing walks the hub folder once per model family and then the folder of GGUF files, adding to
 * one shared vector. Sizes come from a recursive walk over open directory descriptors that carries
 * the folders on its current path, which is how link cycles are noticed. The path check works on
 * text alone and repeats the name rules of the listing, so the two have to change together.
 */
#include "models/model_cache.hpp"

#include "handles/file_descriptor.hpp"
#include "process/paths.hpp"
#include "storage/user_dirs.hpp"
#include "text/utf8_text.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillora::models {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

// Owns an open directory stream.
class Directory {
 public:
  explicit Directory(DIR* stream) : stream_(stream) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (stream_ != nullptr) closedir(stream_);
  }
  bool ok() const { return stream_ != nullptr; }
  int fd() const { return dirfd(stream_); }
  // The next entry's name, skipping "." and ".."; nullptr at the end or on a read error.
  const char* next() {
    // The returned name lies in the stream's own storage and may be overwritten by the next call,
    // so callers copy or use it before advancing.
    while (const dirent* entry = readdir(stream_)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry->d_name;
    }
    return nullptr;
  }

 private:
  DIR* stream_;
};

// Sums the open folder. `walking` holds the folders on the current path.
std::uint64_t size_of_open_folder(FileDescriptor fd, std::vector<FolderId>& walking) {
  // On failure `fd` still owns the descriptor and closes it on return; releasing it before this
  // check would leak it.
  Directory folder(fdopendir(fd.get()));
  if (!folder.ok()) return 0;
  // The directory stream now owns the descriptor and closes it.
  static_cast<void>(fd.release());
  std::uint64_t total = 0;
  while (const char* name = folder.next()) {
    struct stat entry {};
    // Flags of 0 follow links, so a link counts with its target's size and a dangling one is
    // skipped.
    if (fstatat(folder.fd(), name, &entry, 0) != 0) continue;  // unreadable metadata counts 0
    if (!S_ISDIR(entry.st_mode)) {
      total += static_cast<std::uint64_t>(entry.st_size);
      continue;
    }
    const FolderId id{entry.st_dev, entry.st_ino};
    // Compares with the folders above this one, not with all folders seen: two sibling links to
    // one folder are both counted, while a link to a parent is skipped.
    if (std::find(walking.begin(), walking.end(), id) != walking.end()) continue;  // a link cycle
    FileDescriptor child(openat(folder.fd(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!child.ok()) continue;
    walking.push_back(id);
    total += size_of_open_folder(std::move(child), walking);
    walking.pop_back();
  }
  return total;
}

// Unset and invalid UTF-8 both give nullopt, but a variable set to nothing gives an empty string,
// a difference `resolve_hub_dir` depends on.
std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || utf8::first_invalid_byte(value)) return std::nullopt;
  return std::string(value);
}

std::uint64_t length_of(const fs::path& path) {
  struct stat entry {};
  if (::stat(path.c_str(), &entry) != 0) return 0;
  return static_cast<std::uint64_t>(entry.st_size);
}

// What the hub entry's snapshots hold, or its blobs when no snapshot lists them.
std::uint64_t hub_entry_size(const fs::path& folder) {
  std::uint64_t total = 0;
  Directory snapshots(opendir((folder / "snapshots").c_str()));
  if (snapshots.ok()) {
    while (const char* name = snapshots.next()) total += folder_size(folder / "snapshots" / name);
  }
  // Snapshots normally link into blobs, so adding both would count the same bytes twice. Blobs are
  // used when the snapshots sum to 0, which includes snapshots whose links all dangle.
  if (total == 0 && paths::path_exists(folder / "blobs")) total = folder_size(folder / "blobs");
  return total;
}

// Hub entries whose names start with `prefix`, named by what follows `shown_after`.
void add_hub_models(const fs::path& hub, std::string_view prefix, std::string_view shown_after, const char* kind,
                    std::vector<ModelInfo>& models) {
  if (!paths::path_exists(hub)) return;
  Directory listing(opendir(hub.c_str()));
  if (!listing.ok()) return;
  while (const char* raw = listing.next()) {
    const std::string_view name(raw);
    if (utf8::first_invalid_byte(name) || !name.starts_with(prefix)) continue;
    const fs::path folder = hub / name;
    // The language model's converted copy sits beside the download; it counts too.
    const std::uint64_t converted = kind == std::string_view("llm") ? folder_size(folder / kConvertedFolder) : 0;
    // `shown_after` has to be a leading part of `prefix`, which keeps the cut within the name:
    // "models--Systran--faster-whisper-small" becomes "small", while
    // "models--HuggingFaceTB--SmolLM2-X" becomes "SmolLM2-X".
    models.push_back({std::string(name.substr(shown_after.size())), paths::display_text(folder),
                      hub_entry_size(folder) + converted, kind});
  }
}

void add_llm_files(const fs::path& llm_folder, std::vector<ModelInfo>& models) {
  if (!paths::path_exists(llm_folder)) return;
  Directory listing(opendir(llm_folder.c_str()));
  if (!listing.ok()) return;
  while (const char* name = listing.next()) {
    const fs::path file = llm_folder / name;
    // The match is case-sensitive, and a file named just ".gguf" is skipped because a leading dot
    // starts no extension.
    if (file.extension() != ".gguf") continue;
    models.push_back({paths::display_text(file.filename()), paths::display_text(file), length_of(file), "llm"});
  }
}

// Makes "/a/b/" and "/a/./b" both "/a/b", so that paths can be compared with ==. The root stays as
// it is, and links are not resolved.
fs::path without_trailing_separator(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

}  // namespace

Json to_json(const ModelInfo& model) {
  return Json{{"name", model.name}, {"path", model.path}, {"size_bytes", model.size_bytes}, {"kind", model.kind}};
}

fs::path resolve_hub_dir(const std::optional<std::string>& hf_hub_cache, const std::optional<std::string>& hf_home,
                         const std::optional<std::string>& xdg_cache_home, const std::optional<fs::path>& home) {
  if (hf_hub_cache && !hf_hub_cache->empty()) return fs::path(*hf_hub_cache);
  // An empty value still decides here: it yields the relative path "hub" instead of falling
  // through to the next variable.
  if (hf_home) return fs::path(*hf_home) / "hub";
  if (xdg_cache_home) return fs::path(*xdg_cache_home) / "huggingface" / "hub";
  const fs::path relative = fs::path(".cache") / "huggingface" / "hub";
  return home ? *home / relative : relative;
}

fs::path hub_dir() {
  return resolve_hub_dir(environment_text("HF_HUB_CACHE"), environment_text("HF_HOME"),
                         environment_text("XDG_CACHE_HOME"), user_dirs::home_dir());
}

fs::path llm_dir(const fs::path& data_dir) { return data_dir / "models"; }

std::uint64_t folder_size(const fs::path& path) {
  struct stat folder {};
  if (::stat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return 0;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return 0;
  // Starts with the top folder itself, so a link back to it from below is not entered.
  std::vector<FolderId> walking{{folder.st_dev, folder.st_ino}};
  return size_of_open_folder(std::move(fd), walking);
}

std::vector<ModelInfo> list_models(const fs::path& hub, const fs::path& llm_folder) {
  std::vector<ModelInfo> models;
  add_hub_models(hub, kWhisperPrefix, kWhisperPrefix, "whisper", models);
  add_hub_models(hub, kLanguageModelPrefix, kLanguageModelOwner, "llm", models);
  add_llm_files(llm_folder, models);
  return models;
}

bool is_cache_entry(const fs::path& path, const fs::path& hub, const fs::path& llm_folder) {
  // ".." is resolved by the system through links, so a path holding it may lead anywhere.
  for (const fs::path& component : path) {
    if (component == "..") return false;
  }
  // Normalising folds ".." away as text, so the check for it has to run first, on the path as
  // given.
  const fs::path entry = without_trailing_separator(path);
  const std::string name = entry.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // Equality with the parent admits direct children alone: with "/data/models" as the model
  // folder, "/data/models/a.gguf" passes but "/data/models/sub/a.gguf" does not.
  const fs::path parent = without_trailing_separator(entry.parent_path());
  if (parent == without_trailing_separator(hub) && (std::string_view(name).starts_with(kWhisperPrefix) ||
                                                    std::string_view(name).starts_with(kLanguageModelPrefix))) {
    return true;
  }
  return parent == without_trailing_separator(llm_folder) && entry.extension() == ".gguf";
}

}  // namespace quillora::models

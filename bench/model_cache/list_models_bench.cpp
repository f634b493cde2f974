// Model-cache listing benchmark: `list_models` on a synthetic hub cache of 10 speech models with
// 2,000 files each (the hub layout: snapshot files are links into blobs/), against a plain
// recursive walk of the same folders that sums file sizes, measured in the same run.

#include "models/model_cache.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kModels = 10;
constexpr int kFilesPerModel = 2000;
constexpr int kRuns = 15;

void make_cache(const fs::path& hub) {
  for (int model = 0; model < kModels; ++model) {
    const fs::path root = hub / ("models--Systran--faster-whisper-bench" + std::to_string(model));
    const fs::path blobs = root / "blobs";
    const fs::path snapshot = root / "snapshots" / "0123456789abcdef";
    fs::create_directories(blobs);
    fs::create_directories(snapshot);
    for (int file = 0; file < kFilesPerModel; ++file) {
      const std::string name = "f" + std::to_string(file);
      // File sizes cycle through 64 to 575 bytes: f0 gets 64, f511 gets 575, and f512 starts again
      // at 64.
      std::ofstream(blobs / name) << std::string(64 + file % 512, 'x');
      // A relative link target is resolved from the folder holding the link, so "../../blobs"
      // climbs out of the snapshot folder and "snapshots" to the model's own blobs.
      fs::create_symlink(fs::path("../../blobs") / name, snapshot / name);
    }
  }
}

std::uintmax_t plain_walk(const fs::path& hub) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(hub)) {
    // Both calls follow links, so a blob is counted once in blobs/ and again through its snapshot
    // link. One model's blobs hold 627,864 bytes, which makes the total 12,557,280 for ten models.
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

double median_ms(const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // With 15 runs this is index 7, the true middle; an even count would give the upper of the two
  // middle values.
  return times[times.size() / 2];
}

}  // namespace

int main() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/quillora-model-bench-XXXXXX";
  const fs::path base = mkdtemp(pattern);
  const fs::path hub = base / "hub";
  make_cache(hub);
  std::size_t listed = 0;
  const double listing = median_ms([&] { listed = quillora::models::list_models(hub, base / "llm").size(); });
  std::uintmax_t bytes = 0;
  const double walk = median_ms([&] { bytes = plain_walk(hub); });
  std::printf("model cache listing (%d models x %d files, median of %d runs)\n", kModels, kFilesPerModel, kRuns);
  std::printf("  list_models %8.1f ms (%zu models)\n", listing, listed);
  std::printf("  plain walk  %8.1f ms (%ju bytes)\n", walk, bytes);
  std::printf("  ratio list_models / plain walk: %.2fx\n", listing / walk);
  fs::remove_all(base);
  // The exit status reflects the model count of the last listing run, never the timings.
  return listed == kModels ? 0 : 1;
}

#pragma once
// The model files on the user's disk: faster-whisper speech models and the built-in language model
// (SmolLM2, with the processing service's converted copy inside its entry) in the Hugging Face hub
// cache, and GGUF language-model files in the application's data directory. Nothing is remembered
// between calls; every listing walks the disk again.

#include "commands/outcome.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillora::models {

namespace fs = std::filesystem;

inline constexpr std::string_view kWhisperPrefix = "models--Systran--faster-whisper-";
// Hub entries of the built-in language model's family; the name shown drops the owner part.
inline constexpr std::string_view kLanguageModelOwner = "models--HuggingFaceTB--";
inline constexpr std::string_view kLanguageModelPrefix = "models--HuggingFaceTB--SmolLM2-";
// The folder the processing service converts the weights into, inside the model's hub entry.
inline constexpr std::string_view kConvertedFolder = "quillora-ct2-int8";

struct ModelInfo {
  std::string name;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string kind;  // "whisper" or "llm"
};

[[nodiscard]] Json to_json(const ModelInfo& model);

// The hub directory, by the rule of the Python hub client that downloads the speech models: the
// value of HF_HUB_CACHE when it is set and not empty; else from HF_HOME and XDG_CACHE_HOME (when
// set with valid Unicode, even empty) and the home directory.
[[nodiscard]] fs::path resolve_hub_dir(const std::optional<std::string>& hf_hub_cache,
                                       const std::optional<std::string>& hf_home,
                                       const std::optional<std::string>& xdg_cache_home,
                                       const std::optional<fs::path>& home);
// The same for this process's environment.
[[nodiscard]] fs::path hub_dir();
// The folder of language-model files inside the per-user data directory.
[[nodiscard]] fs::path llm_dir(const fs::path& data_dir);

// Bytes under a folder: regular sizes summed recursively with links followed, so a file reached
// through several links counts once per link. Unreadable parts count 0; a link back into a folder
// being walked is not entered again, so cycles end.
[[nodiscard]] std::uint64_t folder_size(const fs::path& path);

// Speech models first, then the built-in language models, then language-model files, each in
// directory-listing order.
[[nodiscard]] std::vector<ModelInfo> list_models(const fs::path& hub, const fs::path& llm_folder);

// Whether `path` names an entry that `list_models` reports for these folders. Deletion is limited
// to such entries so that a path from the web view can never remove anything else.
[[nodiscard]] bool is_cache_entry(const fs::path& path, const fs::path& hub, const fs::path& llm_folder);

}  // namespace quillora::models

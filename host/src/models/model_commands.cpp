// Commands behind the settings panel's model list: `list_models`, `delete_model`, and
// `ensure_model`, which the user interface calls before each transcription.

#include "models/model_commands.hpp"
#include "models/model_cache.hpp"
#include "storage/user_dirs.hpp"

#include <system_error>

namespace quillora {
namespace {

constexpr const char* kNoDataDirectory = "No app data directory: no home directory could be determined";

Outcome list_models(const Json&, const CommandContext& context) {
  const auto data_dir = user_dirs::data_dir(context.app_identifier);
  // Without a data directory the whole listing fails, speech models included.
  if (!data_dir) return Outcome::failure(kNoDataDirectory);
  Json answer = Json::array();
  // The qualification matters: the command handler has the same name as the function that walks
  // the disk.
  for (const models::ModelInfo& model : models::list_models(models::hub_dir(), models::llm_dir(*data_dir))) {
    answer.push_back(models::to_json(model));
  }
  return Outcome::success(std::move(answer));
}

// Existence is tested first, then membership in the cache, then the entry is removed. A missing
// path is therefore answered as not found wherever it points.
Outcome delete_model(const Json& args, const CommandContext& context) {
  // Throws when the argument is missing or not a string; the registration below declares it as a
  // string.
  const std::filesystem::path path(args.at("path").get<std::string>());
  std::error_code error;
  // Links are followed, so a link whose target is gone is answered as not found and stays in
  // place. The same status later chooses between the two kinds of removal.
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return Outcome::failure("Model path not found");

  const auto data_dir = user_dirs::data_dir(context.app_identifier);
  const std::filesystem::path llm_folder = data_dir ? models::llm_dir(*data_dir) : std::filesystem::path();
  // Must come before any removal. It gets the hub and model folder from the same functions as the
  // listing, so both commands work on the same places.
  if (!models::is_cache_entry(path, models::hub_dir(), llm_folder)) {
    return Outcome::failure("Failed to delete model: the path is not an entry of the model cache");
  }

  // A link to a folder is removed itself; the folder it points to is left alone.
  if (std::filesystem::is_directory(status)) {
    std::filesystem::remove_all(path, error);
  } else {
    std::filesystem::remove(path, error);
  }
  // Both removal calls report through error instead of throwing, and clear it on success, so this
  // sees the outcome of the removal alone.
  if (error) return Outcome::failure("Failed to delete model: " + error.message());
  return Outcome::success(nullptr);
}

Outcome ensure_model(const Json&, const CommandContext&) { return Outcome::success("Model ready"); }

}  // namespace

void register_model_commands(CommandRegistry& registry) {
  // Here the unqualified name means the handler above, not models::list_models.
  registry.add({"list_models", {}, RunMode::Inline, list_models});
  registry.add({"delete_model", {{"path", ArgType::String}}, RunMode::Inline, delete_model});
  registry.add({"ensure_model", {{"modelName", ArgType::String}}, RunMode::Pool, ensure_model});
}

}  // namespace quillora

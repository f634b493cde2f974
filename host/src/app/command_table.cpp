/*
 * Creates the command registry and passes it to one registration function per command family, each
 * adding its own names, argument lists and handlers. Two small commands are defined here because
 * they need only the configuration and the environment. build_app_context keeps the result as a
 * pointer to const, so a new family has to be added while the table is being built.
 */
#include "app/command_table.hpp"

#include "ai_provider/ai_provider_commands.hpp"
#include "app/app_config.hpp"
#include "audio_cleaner/audio_cleaner_commands.hpp"
#include "background_removal/background_removal_commands.hpp"
#include "caption_generator/caption_commands.hpp"
#include "diarization/diarization_commands.hpp"
#include "models/model_commands.hpp"
#include "secrets/secret_commands.hpp"
#include "storage/storage_commands.hpp"
#include "transcription/transcription_command.hpp"
#include "video_editor/video_editor_commands.hpp"

#include <glib.h>

namespace quillora {
namespace {

// Commands answered from the application's own configuration.
void register_shell_commands(CommandRegistry& registry) {
  // Inline suits this handler and the next, which only return a constant or read an environment
  // variable.
  registry.add({"get_backend_url", {}, RunMode::Inline, [](const Json&, const CommandContext&) {
                  return Outcome::success(config::kBackendUrl);
                }});
  // Read on every call, like everything else the host answers; the page keeps it in memory only.
  registry.add({"get_service_secret", {}, RunMode::Inline, [](const Json&, const CommandContext&) {
                  const char* secret = g_getenv(config::kServiceSecretVariable);
                  // A variable that is set but empty counts as missing, so the page gets a message
                  // naming it instead of an empty secret.
                  if (secret == nullptr || *secret == '\0') {
                    return Outcome::failure(std::string("Service secret is not set: start Quillora with `make run`, "
                                                        "which hands the same ") +
                                            config::kServiceSecretVariable +
                                            " to the editor and the processing service");
                  }
                  return Outcome::success(std::string(secret));
                }});
}

}  // namespace

std::shared_ptr<CommandRegistry> build_command_table() {
  auto registry = std::make_shared<CommandRegistry>();
  register_shell_commands(*registry);
  register_storage_commands(*registry);
  register_secret_commands(*registry);
  register_model_commands(*registry);
  register_transcription_commands(*registry);
  register_video_editor_commands(*registry);
  register_caption_commands(*registry);
  register_diarization_commands(*registry);
  register_audio_cleaner_commands(*registry);
  register_background_removal_commands(*registry);
  register_ai_provider_commands(*registry);
  return registry;
}

}  // namespace quillora

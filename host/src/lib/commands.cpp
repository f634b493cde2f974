/*
 * Creates a new registry and lets the command families add their entries before it is shared.
 * Command names must be unique across families, because CommandRegistry::add aborts the program on
 * a repeated one.
 */
#include "lib/commands.hpp"

namespace quillora {

std::shared_ptr<CommandRegistry> build_command_registry() {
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

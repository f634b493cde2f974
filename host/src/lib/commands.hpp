#pragma once
// Builds the complete table of host commands. Each command family registers its own handlers.

#include "lib/command_registry.hpp"

#include <memory>

namespace quillora {

[[nodiscard]] std::shared_ptr<CommandRegistry> build_command_registry();

// Families; each lives beside its handlers.
void register_shell_commands(CommandRegistry& registry);
void register_storage_commands(CommandRegistry& registry);
void register_secret_commands(CommandRegistry& registry);
void register_model_commands(CommandRegistry& registry);
void register_transcription_commands(CommandRegistry& registry);
void register_video_editor_commands(CommandRegistry& registry);
void register_caption_commands(CommandRegistry& registry);
void register_diarization_commands(CommandRegistry& registry);
void register_audio_cleaner_commands(CommandRegistry& registry);
void register_background_removal_commands(CommandRegistry& registry);
void register_ai_provider_commands(CommandRegistry& registry);

}  // namespace quillora

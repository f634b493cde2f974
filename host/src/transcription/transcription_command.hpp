#pragma once
// The transcription commands: `transcribe_audio`, and `transcription_progress` and
// `cancel_transcription` for the runs started with a job id.

#include "commands/command_registry.hpp"

namespace quillora {

void register_transcription_commands(CommandRegistry& registry);

}  // namespace quillora

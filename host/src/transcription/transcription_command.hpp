#pragma once
// The transcription command: `transcribe_audio`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_transcription_commands(CommandRegistry& registry);

}  // namespace quillora

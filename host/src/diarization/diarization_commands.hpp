#pragma once
// The speaker-labelling command: `diarize_and_label`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_diarization_commands(CommandRegistry& registry);

}  // namespace quillora

#pragma once
// Speech cleaning commands: `clean_audio`, `is_deepfilter_available`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_audio_cleaner_commands(CommandRegistry& registry);

}  // namespace quillora

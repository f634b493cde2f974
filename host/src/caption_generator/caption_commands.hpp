#pragma once
// Caption commands: `generate_srt`, `generate_vtt`, `generate_ass`, `save_captions`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_caption_commands(CommandRegistry& registry);

}  // namespace quillora

#pragma once
// Media information and export commands: `get_video_info`, `export_stream_copy`, `export_reencode`,
// `export_reencode_with_subs`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_video_editor_commands(CommandRegistry& registry);

}  // namespace quillora

#pragma once
// Background removal commands: `remove_background_on_export`, `is_background_removal_available`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_background_removal_commands(CommandRegistry& registry);

}  // namespace quillora

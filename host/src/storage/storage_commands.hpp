#pragma once
// Per-user storage commands: the autosave snapshot, the projects folder and error reports.

#include "commands/command_registry.hpp"

namespace quillora {

void register_storage_commands(CommandRegistry& registry);

}  // namespace quillora

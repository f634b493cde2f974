#pragma once
// The model-list commands: `list_models`, `delete_model`, `ensure_model`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_model_commands(CommandRegistry& registry);

}  // namespace quillora

#pragma once
// Language-model commands: `ai_complete`, `list_ollama_models`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_ai_provider_commands(CommandRegistry& registry);

}  // namespace quillora

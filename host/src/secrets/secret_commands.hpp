#pragma once
// Commands that protect secret settings: `encrypt_string`, `decrypt_string`.

#include "commands/command_registry.hpp"

namespace quillora {

void register_secret_commands(CommandRegistry& registry);

}  // namespace quillora

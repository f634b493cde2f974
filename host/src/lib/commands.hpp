#pragma once
// Builds the complete table of host commands. Each command family registers its own handlers.

#include "lib/command_registry.hpp"

#include <memory>

namespace quillora {

[[nodiscard]] std::shared_ptr<CommandRegistry> build_command_registry();

// Families; each lives beside its handlers.
void register_shell_commands(CommandRegistry& registry);

}  // namespace quillora

#pragma once
// The complete table of host commands. The application knows every command family; each family
// lives in its own folder and registers its own handlers.

#include "commands/command_registry.hpp"

#include <memory>

namespace quillora {

[[nodiscard]] std::shared_ptr<CommandRegistry> build_command_table();

}  // namespace quillora

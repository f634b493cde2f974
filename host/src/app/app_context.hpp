#pragma once
// Everything the shell needs to open the window, assembled once at start-up.

#include "bridge/file_access.hpp"
#include "commands/command_registry.hpp"

#include <memory>

namespace quillora {

struct AppContext {
  CommandContext command_context;
  std::shared_ptr<const CommandRegistry> registry;
  file_access::AccessPolicy file_policy;
  bool automation = false;
};

// Builds the context; fails when it cannot be built (for example when the user-interface assets
// are missing from the program).
[[nodiscard]] Result<AppContext> build_app_context();

// Runs `build_app_context` on a thread with an 8 MiB stack and waits for it. Exits the process
// with "unable to create thread with 8MiB stack" when that thread cannot be created.
[[nodiscard]] Result<AppContext> build_app_context_on_large_stack();

}  // namespace quillora

// Commands answered from the application's own configuration.

#include "lib/app_config.hpp"
#include "lib/commands.hpp"

namespace quillora {

void register_shell_commands(CommandRegistry& registry) {
  registry.add({"get_backend_url", {}, RunMode::Inline, [](const Json&, const CommandContext&) {
                  return Outcome::success(config::kBackendUrl);
                }});
}

}  // namespace quillora

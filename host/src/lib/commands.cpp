#include "lib/commands.hpp"

namespace quillora {

std::shared_ptr<CommandRegistry> build_command_registry() {
  auto registry = std::make_shared<CommandRegistry>();
  register_shell_commands(*registry);
  register_storage_commands(*registry);
  register_secret_commands(*registry);
  register_model_commands(*registry);
  register_transcription_commands(*registry);
  return registry;
}

}  // namespace quillora

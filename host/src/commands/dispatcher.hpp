#pragma once
// Routes a command request to its handler: inline commands run at once on the calling (GTK)
// thread, pool commands are decoded and run on GLib's blocking-task pool and answered back on
// the main context. Every request gets exactly one answer.

#include "commands/command_registry.hpp"

#include <functional>
#include <memory>
#include <string>

namespace quillora {

using ReplyFn = std::function<void(const Outcome&)>;

class Dispatcher {
 public:
  Dispatcher(std::shared_ptr<const CommandRegistry> registry, CommandContext context);

  // `reply` is called exactly once: synchronously for inline and unknown commands, and from the
  // thread-default main context of the caller once a pool command has finished.
  void dispatch(const std::string& name, Json args, ReplyFn reply) const;

 private:
  std::shared_ptr<const CommandRegistry> registry_;
  CommandContext context_;
};

// Decodes the arguments and runs the handler, turning anything either throws into a failure.
// Used for both run modes.
[[nodiscard]] Outcome decode_and_run(const CommandDefinition& definition, const Json& args,
                                     const CommandContext& context) noexcept;

}  // namespace quillora

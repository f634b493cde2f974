#pragma once
// The table of host commands: names, declared arguments, where each runs, and their handlers.
// Argument decoding lives here so that every command reports bad input with the same texts.

#include "commands/outcome.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

enum class ArgType {
  String,
  Number,  // any JSON number, read as a 64-bit float
  Boolean,
  UInt32,   // non-negative whole number that fits in 32 bits
  UInt64,   // non-negative whole number that fits in 64 bits
  AnyJson,  // passed on unchanged
  Array,    // a JSON array; its items are checked by the rule's `check`, when given
  Object,   // a JSON object; checked by `check`, when given
};

// Checks a present, non-null value; a failure's text says what is wrong with it.
using ValueCheck = std::function<Result<>(const Json&)>;

struct ArgumentRule {
  std::string key;
  ArgType type;
  bool optional = false;
  ValueCheck check = nullptr;
};

enum class RunMode { Inline, Pool };

// Facts from the shell that some handlers need (the application identifier names the
// per-user data directory).
struct CommandContext {
  std::string app_identifier;
};

// A handler receives the request's argument object after it has been decoded successfully:
// every declared required key is present with the right type, optional ones are absent, null
// or of the right type.
using CommandHandler = std::function<Outcome(const Json& args, const CommandContext& context)>;

struct CommandDefinition {
  std::string name;
  std::vector<ArgumentRule> args;
  RunMode mode = RunMode::Inline;
  CommandHandler handler;
};

// Checks the arguments in declaration order; the first failure (Invalid) is the command's error.
[[nodiscard]] Result<> decode_arguments(const CommandDefinition& definition, const Json& args);

// Describes a JSON value the way the decoder's messages do ("string \"x\"", "integer `-1`").
[[nodiscard]] std::string describe_json_value(const Json& value);

// Helpers for handlers: read a decoded argument, treating absent and null alike for optional ones.
[[nodiscard]] std::optional<std::string> optional_string(const Json& args, const std::string& key);
[[nodiscard]] std::optional<double> optional_number(const Json& args, const std::string& key);
[[nodiscard]] std::optional<bool> optional_bool(const Json& args, const std::string& key);
[[nodiscard]] std::optional<std::uint64_t> optional_unsigned(const Json& args, const std::string& key);

class CommandRegistry {
 public:
  // Adds a command; a name registered twice is a programming error and aborts.
  void add(CommandDefinition definition);
  // Exact, case-sensitive lookup; nullptr for an unknown name.
  [[nodiscard]] const CommandDefinition* find(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandDefinition, std::less<>> commands_;
};

// The failure (NotFound) of a command name nobody registered.
[[nodiscard]] Error command_not_found(const std::string& name);

}  // namespace quillora

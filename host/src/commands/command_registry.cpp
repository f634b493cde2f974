/*
 * Holds the command table and checks a request's arguments against the rules declared for its
 * command. `decode_arguments` takes the rules in order and tests presence, null, JSON type and
 * then the rule's own check; the first problem becomes the error text. The `optional_*` readers
 * serve handlers, which run after that check, and turn absent, null and wrongly typed values alike
 * into nothing. Commands are stored by name and handed out as pointers into the map.
 */
#include "commands/command_registry.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quillora {
namespace {

// These texts end up in error messages after the word "expected", so a new `ArgType` needs its own
// case here or it is reported as "a value".
std::string expected_name(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "a string";
    case ArgType::Number:
      return "a number";
    case ArgType::Boolean:
      return "a boolean";
    case ArgType::UInt32:
      return "u32";
    case ArgType::UInt64:
      return "u64";
    case ArgType::AnyJson:
      return "any JSON value";
    case ArgType::Array:
      return "a sequence";
    case ArgType::Object:
      return "a map";
  }
  return "a value";
}

std::string invalid_type(const Json& value, ArgType type) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected_name(type);
}

Result<> check_unsigned(const Json& value, ArgType type) {
  const std::uint64_t max =
      type == ArgType::UInt32 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint64_t>::max();
  if (value.is_number_unsigned()) {
    // For UInt32, 4294967295 passes and 4294967296 gives "invalid value: integer `4294967296`,
    // expected u32". For UInt64 the limit is the type's own maximum, so this test cannot fail.
    if (value.get<std::uint64_t>() > max) {
      return Result<>::failure("invalid value: " + describe_json_value(value) + ", expected " + expected_name(type));
    }
    return Done{};
  }
  if (value.is_number_integer()) {
    // Signed integers reach here only when negative (the parser stores non-negative ones unsigned).
    return Result<>::failure("invalid value: " + describe_json_value(value) + ", expected " + expected_name(type));
  }
  // Floating-point numbers land here even when they are whole: 2.0 gives "invalid type: floating
  // point `2`, expected u32".
  return Result<>::failure(invalid_type(value, type));
}

Result<> check_type(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      if (!value.is_string()) return Result<>::failure(invalid_type(value, type));
      return Done{};
    case ArgType::Number:
      if (!value.is_number()) return Result<>::failure(invalid_type(value, type));
      return Done{};
    case ArgType::Boolean:
      if (!value.is_boolean()) return Result<>::failure(invalid_type(value, type));
      return Done{};
    case ArgType::UInt32:
    case ArgType::UInt64:
      return check_unsigned(value, type);
    case ArgType::AnyJson:
      return Done{};
    // Only the container itself is tested here; its contents are left to the rule's `check`.
    case ArgType::Array:
      if (!value.is_array()) return Result<>::failure(invalid_type(value, type));
      return Done{};
    case ArgType::Object:
      if (!value.is_object()) return Result<>::failure(invalid_type(value, type));
      return Done{};
  }
  return Done{};
}

std::string format_float(double number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", number);
  // Prefer the shortest text that reads back the same.
  for (int precision = 1; precision <= 17; ++precision) {
    // For 0.25, one digit gives "0.2", which reads back differently, and two digits give "0.25",
    // which ends the loop. Seventeen digits are enough for any finite double.
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
    if (std::strtod(buffer, nullptr) == number) break;
  }
  return buffer;
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string:
      // `dump` adds the quotes and escapes the text, so a quote or line break inside the string
      // stays readable in the message.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Result<> decode_arguments(const CommandDefinition& definition, const Json& args) {
  static const Json empty_object = Json::object();
  // Anything but an object counts as having no arguments. A command without required keys
  // therefore accepts null, and one with them reports the first missing key.
  const Json& object = args.is_object() ? args : empty_object;
  for (const ArgumentRule& arg : definition.args) {
    const auto invalid = [&](const std::string& problem) {
      return Error{ErrorCode::Invalid,
                   "invalid args `" + arg.key + "` for command `" + definition.name + "`: " + problem};
    };
    const auto found = object.find(arg.key);
    const bool absent = found == object.end();
    if (absent && !arg.optional) return invalid("command " + definition.name + " missing required key " + arg.key);
    // `found` may be dereferenced only once `absent` is ruled out. Skipping here also means that
    // the check of an optional argument never sees null.
    if (absent || (found->is_null() && arg.optional)) continue;
    // A JSON-value argument accepts null like any other value; other types refuse it.
    if (found->is_null() && arg.type != ArgType::AnyJson) return invalid(invalid_type(*found, arg.type));
    if (auto typed = check_type(*found, arg.type); !typed) return invalid(typed.error());
    // The check runs last so that it can rely on the JSON type having been confirmed.
    if (arg.check) {
      if (auto checked = arg.check(*found); !checked) return invalid(checked.error());
    }
  }
  return Done{};
}

std::optional<std::string> optional_string(const Json& args, const std::string& key) {
  const auto found = args.find(key);
  // `find` on a value that is not an object returns `end()`, so arguments sent as null also read
  // as absent.
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<double> optional_number(const Json& args, const std::string& key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_number()) return std::nullopt;
  // Integers are accepted too and converted; beyond 2^53 the result may be rounded.
  return found->get<double>();
}

std::optional<bool> optional_bool(const Json& args, const std::string& key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<std::uint64_t> optional_unsigned(const Json& args, const std::string& key) {
  const auto found = args.find(key);
  // Only numbers stored as unsigned count. Parsed non-negative integers are, but a `Json` built in
  // C++ from a signed int is not and reads as absent.
  if (found == args.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

void CommandRegistry::add(CommandDefinition definition) {
  // The name is copied first because the definition is moved into the map while its name is still
  // needed as the key and for the message below.
  const std::string name = definition.name;
  if (!commands_.emplace(name, std::move(definition)).second) {
    std::fprintf(stderr, "quillora: command %s registered twice\n", name.c_str());
    std::abort();
  }
}

const CommandDefinition* CommandRegistry::find(const std::string& name) const {
  const auto found = commands_.find(name);
  // Map entries do not move when others are added, so the pointer stays valid as long as the
  // registry lives. Pool jobs depend on this.
  return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> result;
  // The map keeps its keys sorted, so the names come out in alphabetical order whatever the order
  // of registration.
  for (const auto& [name, definition] : commands_) result.push_back(name);
  return result;
}

Error command_not_found(const std::string& name) { return {ErrorCode::NotFound, "Command " + name + " not found"}; }

}  // namespace quillora

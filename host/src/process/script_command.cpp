/*
 * Helpers for commands that call a backend script: some turn command arguments into the text or
 * JSON a script takes, and `answer_field` runs the script and picks one value from its record.
 * Failures travel as results: a failed run is passed on untouched, and JSON that cannot be written
 * becomes failure text.
 */
#include "process/script_command.hpp"

#include "commands/command_registry.hpp"
#include "process/script_runner.hpp"

namespace quillora::scripts {

Outcome answer_field(const std::string& script, std::vector<std::string> arguments, const records::Schema& schema,
                     const std::string& field, std::optional<std::string> standard_input) {
  Outcome record = run_backend_script(script, std::move(arguments), schema, std::move(standard_input));
  if (!record.ok()) return record;
  // `field` must be among those `schema` lists, because the record has already been cut down to
  // them.
  return Outcome::success(record.value().at(field));
}

JsonText compact_json(const Json& value, const std::string& failure_prefix) {
  try {
    // dump() throws on strings that are not valid UTF-8.
    return value.dump();
  } catch (const Json::exception& error) {
    return JsonText::failure(failure_prefix + error.what());
  }
}

JsonText record_json(const Json& value, const records::Schema& schema, const std::string& failure_prefix) {
  return compact_json(records::project(value, schema), failure_prefix);
}

std::string text_or_absent(const Json& args, const std::string& key) {
  return optional_string(args, key).value_or(kAbsent);
}

JsonText secret_input(const Json& args, std::initializer_list<SecretField> secrets) {
  Json document = Json::object();
  for (const SecretField& secret : secrets) {
    const std::optional<std::string> value = optional_string(args, secret.argument);
    document[secret.field] = value ? Json(*value) : Json(nullptr);
  }
  // The reason never quotes the value: the JSON writer names only the offending byte.
  return compact_json(document, "Failed to serialize secrets: ");
}

}  // namespace quillora::scripts

#pragma once
// The pattern shared by the processing commands: turn arguments into text, run one backend
// script, and answer its whole record or one field of it.

#include "commands/json_records.hpp"
#include "commands/outcome.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace quillora::scripts {

// The word the scripts read for an absent optional value.
inline constexpr const char* kAbsent = "null";

// Runs `script` (in the backend folder) and answers `field` of the record it prints.
[[nodiscard]] Outcome answer_field(const std::string& script, std::vector<std::string> arguments,
                                   const records::Schema& schema, const std::string& field,
                                   std::optional<std::string> standard_input = std::nullopt);

// A value as compact JSON text (no spaces or line breaks). When it cannot be written, the
// failure text is `failure_prefix` followed by the reason.
using JsonText = Result<std::string>;
[[nodiscard]] JsonText compact_json(const Json& value, const std::string& failure_prefix);

// A record argument as compact JSON holding only its listed fields, in their order.
[[nodiscard]] JsonText record_json(const Json& value, const records::Schema& schema, const std::string& failure_prefix);

// An optional text argument: the text, or "null" when it was not given.
[[nodiscard]] std::string text_or_absent(const Json& args, const std::string& key);

// One secret for a script: the field it reads and the command argument that holds the value.
struct SecretField {
  const char* field;     // "api_key"
  const char* argument;  // "apiKey"
};

// The secrets as the JSON object a script reads from its standard input: each field the argument's
// text, or null when the argument was not given. Secrets never go on a command line, where every
// local user can read them in the process list.
[[nodiscard]] JsonText secret_input(const Json& args, std::initializer_list<SecretField> secrets);

}  // namespace quillora::scripts

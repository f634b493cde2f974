/*
 * Describes JSON shapes as trees of shared, immutable schemas and applies them to values.
 * `validate` walks value and schema together and stops at the first problem; while the recursion
 * unwinds, `within` puts the place of that problem together from the inside out. `project` walks
 * the same tree to build a copy holding only declared fields. It does no checking of its own, so
 * it expects a value that has already passed `validate`.
 */
#include "commands/json_records.hpp"

#include "commands/command_registry.hpp"

#include <limits>

namespace quillora::records {
namespace {

SchemaPtr scalar(Kind kind) { return std::make_shared<const Schema>(Schema{kind, nullptr, {}, {}}); }

std::string expected_text(const Schema& schema) {
  switch (schema.kind) {
    case Kind::String:
      return "a string";
    case Kind::Float:
      return "f64";
    case Kind::UInt32:
      return "u32";
    case Kind::UInt64:
      return "u64";
    case Kind::Boolean:
      return "a boolean";
    case Kind::Array:
      return "a sequence";
    case Kind::Record:
      return "struct " + schema.record_name;
  }
  return "a value";
}

std::string invalid_type(const Json& value, const Schema& schema) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected_text(schema);
}

// Returns nothing when the value fits, otherwise the error text. A negative or too large integer
// is an "invalid value"; a fraction, string or other kind is an "invalid type".
std::optional<std::string> check_unsigned(const Json& value, const Schema& schema, std::uint64_t max) {
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= max) return std::nullopt;
    return "invalid value: " + describe_json_value(value) + ", expected " + expected_text(schema);
  }
  if (value.is_number_integer()) {
    return "invalid value: " + describe_json_value(value) + ", expected " + expected_text(schema);
  }
  return invalid_type(value, schema);
}

// A problem found below the top level, with the place it was found.
struct Problem {
  std::string text;
  std::string place;  // "segments[1].words[0]"; empty at the top
};

// Declared ahead because `check` and `check_record` call each other for nested records.
std::optional<Problem> check(const Json& value, const Schema& schema);

std::optional<Problem> within(std::optional<Problem> problem, const std::string& step) {
  if (!problem) return problem;
  // For a bad item the place grows as "[0]", "words[0]", "[1].words[0]", "segments[1].words[0]". A
  // dot is added only when the part already there starts with a field name rather than an index.
  if (problem->place.empty()) {
    problem->place = step;
  } else if (problem->place.front() == '[') {
    problem->place = step + problem->place;
  } else {
    problem->place = step + "." + problem->place;
  }
  return problem;
}

std::optional<Problem> check_record(const Json& value, const Schema& schema) {
  if (!value.is_object()) return Problem{invalid_type(value, schema), {}};
  // Only declared fields are looked at, so extra keys in the value are not an error. With several
  // problems, the field declared first is the one reported.
  for (const Field& field : schema.fields) {
    const auto found = value.find(field.key);
    // A required field holding null passes this test and goes on to `check`, where it is reported
    // as an invalid type and not as missing.
    if (found == value.end() || (field.optional && found->is_null())) {
      if (field.optional) continue;
      return Problem{"missing field `" + field.key + "`", {}};
    }
    if (auto problem = within(check(*found, *field.schema), field.key)) return problem;
  }
  return std::nullopt;
}

std::optional<Problem> check(const Json& value, const Schema& schema) {
  switch (schema.kind) {
    case Kind::String:
      if (value.is_string()) return std::nullopt;
      break;
    case Kind::Float:
      // Integers are accepted as well; `project` later turns them into floating-point numbers.
      if (value.is_number()) return std::nullopt;
      break;
    case Kind::Boolean:
      if (value.is_boolean()) return std::nullopt;
      break;
    case Kind::UInt32:
      if (auto text = check_unsigned(value, schema, std::numeric_limits<std::uint32_t>::max())) {
        return Problem{*text, {}};
      }
      return std::nullopt;
    case Kind::UInt64:
      if (auto text = check_unsigned(value, schema, std::numeric_limits<std::uint64_t>::max())) {
        return Problem{*text, {}};
      }
      return std::nullopt;
    case Kind::Array:
      if (!value.is_array()) break;
      for (std::size_t index = 0; index < value.size(); ++index) {
        // A third word without its start gives "missing field `start`" from the record check, and
        // this step adds the place "[2]".
        if (auto problem = within(check(value[index], *schema.item), "[" + std::to_string(index) + "]")) {
          return problem;
        }
      }
      return std::nullopt;
    case Kind::Record:
      return check_record(value, schema);
  }
  // Reached by the cases that break out above, where the JSON type does not match the schema's
  // kind.
  return Problem{invalid_type(value, schema), {}};
}

}  // namespace

SchemaPtr string_type() { return scalar(Kind::String); }
SchemaPtr float_type() { return scalar(Kind::Float); }
SchemaPtr u32_type() { return scalar(Kind::UInt32); }
SchemaPtr u64_type() { return scalar(Kind::UInt64); }
SchemaPtr boolean_type() { return scalar(Kind::Boolean); }

// The item schema must not be null, because `check` and `project` dereference it for each item.
SchemaPtr array_of(SchemaPtr item) {
  return std::make_shared<const Schema>(Schema{Kind::Array, std::move(item), {}, {}});
}

SchemaPtr record(std::string name, std::vector<Field> fields) {
  return std::make_shared<const Schema>(Schema{Kind::Record, nullptr, std::move(name), std::move(fields)});
}

Result<> validate(const Json& value, const Schema& schema) {
  auto problem = check(value, schema);
  if (!problem) return Done{};
  // The place is added only for problems below the top, as in "missing field `start` at [2]".
  return Result<>::failure(problem->place.empty() ? problem->text : problem->text + " at " + problem->place,
                           ErrorCode::Invalid);
}

Json project(const Json& value, const Schema& schema) {
  switch (schema.kind) {
    case Kind::Float:
      // The conversion gives one number type whatever the page sent: an integer 5 becomes the
      // double 5.0.
      return Json(value.get<double>());
    case Kind::Array: {
      Json items = Json::array();
      for (const Json& item : value) items.push_back(project(item, *schema.item));
      return items;
    }
    case Kind::Record: {
      Json object = Json::object();
      for (const Field& field : schema.fields) {
        const auto found = value.find(field.key);
        // Absent and null fields are both left out, so a null optional field leaves no key in the
        // result.
        if (found == value.end() || found->is_null()) continue;
        object[field.key] = project(*found, *field.schema);
      }
      return object;
    }
    default:
      // Strings, booleans and unsigned numbers are copied as they are.
      return value;
  }
}

}  // namespace quillora::records

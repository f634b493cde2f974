#pragma once
// Typed record shapes for JSON that crosses the host's edges (script answers, record arguments).
// `validate` is strict in the way a typed JSON reader is: listed fields are required unless
// optional, unknown fields are ignored, and the problem is described as "missing field `x`" or
// "invalid type: ..., expected ...". `project` writes a validated value back with only the listed
// fields, in their listed order.

#include "commands/outcome.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora::records {

struct Schema;
using SchemaPtr = std::shared_ptr<const Schema>;

enum class Kind { String, Float, UInt32, UInt64, Boolean, Array, Record };

struct Field {
  std::string key;
  SchemaPtr schema;
  bool optional = false;  // absent or null: left out when written back
};

struct Schema {
  Kind kind;
  SchemaPtr item;             // Array: the element shape
  std::string record_name;    // Record: named in type errors
  std::vector<Field> fields;  // Record: in the order they are written back
};

[[nodiscard]] SchemaPtr string_type();
[[nodiscard]] SchemaPtr float_type();
[[nodiscard]] SchemaPtr u32_type();
[[nodiscard]] SchemaPtr u64_type();
[[nodiscard]] SchemaPtr boolean_type();
[[nodiscard]] SchemaPtr array_of(SchemaPtr item);
[[nodiscard]] SchemaPtr record(std::string name, std::vector<Field> fields);

// Succeeds when `value` has the shape, otherwise fails (Invalid) with what is wrong and where
// ("missing field `id` at segments[1]").
[[nodiscard]] Result<> validate(const Json& value, const Schema& schema);

// The value with only the schema's fields, in schema order; floats written as floats. Expects a
// value that passed `validate`.
[[nodiscard]] Json project(const Json& value, const Schema& schema);

}  // namespace quillora::records

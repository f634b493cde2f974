#pragma once
// The answer of one host command: a JSON value on success, or the failure the caller receives.

#include "commands/result.hpp"

#include <nlohmann/json.hpp>

namespace quillora {

// Objects keep their keys in insertion order, so records are written with the field order of their
// definitions and values passed through to scripts keep the order the caller gave.
using Json = nlohmann::ordered_json;

// Work that only succeeds answers null.
inline void to_json(Json& json, const Done&) { json = nullptr; }

using Outcome = Result<Json>;

}  // namespace quillora

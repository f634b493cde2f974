#pragma once
// The answer of one host command: a JSON value on success, or the error text the caller receives.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace quillora {

// Objects keep their keys in insertion order, so records are written with the field order of their
// definitions and values passed through to scripts keep the order the caller gave.
using Json = nlohmann::ordered_json;

class [[nodiscard]] Outcome {
 public:
  static Outcome success(Json value = nullptr) { return Outcome(true, std::move(value), {}); }
  static Outcome failure(std::string text) { return Outcome(false, nullptr, std::move(text)); }

  bool ok() const { return ok_; }
  const Json& value() const { return value_; }
  const std::string& error() const { return error_; }

 private:
  Outcome(bool ok, Json value, std::string error) : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}

  bool ok_;
  Json value_;
  std::string error_;
};

}  // namespace quillora

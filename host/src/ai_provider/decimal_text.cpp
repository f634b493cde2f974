#include "ai_provider/decimal_text.hpp"

#include <charconv>

namespace quillora::ai_provider {

std::string plain_decimal(double value) {
  // Fixed notation of a double needs at most 309 integer digits plus sign, point and fraction.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace quillora::ai_provider

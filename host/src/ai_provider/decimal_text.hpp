#pragma once
// Numbers written for the scripts' command lines.

#include <string>

namespace quillora::ai_provider {

// The shortest decimal text that reads back as the same number, never with an exponent:
// 0.3 stays "0.3", 1.0 becomes "1", 1e-7 becomes "0.0000001".
[[nodiscard]] std::string plain_decimal(double value);

}  // namespace quillora::ai_provider

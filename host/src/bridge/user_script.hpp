#pragma once
// The script injected into every page before its own scripts: it defines `window.quillora`, the
// page's only way to reach the host.

#include <string>

namespace quillora::bridge {

inline constexpr const char* kMessageHandlerName = "quillora";

[[nodiscard]] std::string user_script_source(bool automation);

}  // namespace quillora::bridge

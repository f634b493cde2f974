#pragma once
// The host's error log: a rotating file in the user's state directory
// (XDG_STATE_HOME or ~/.local/state, then com.quillora.app/logs).

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillora::error_log {

// Writes one record at error level. A log that cannot be opened or written is skipped silently:
// reporting an error must never fail.
void write_error(const std::optional<std::filesystem::path>& log_folder, std::string_view record);

// The record text of an error reported by the user interface.
[[nodiscard]] std::string frontend_error_record(std::string_view message, std::string_view stack,
                                                std::string_view component_stack);

}  // namespace quillora::error_log

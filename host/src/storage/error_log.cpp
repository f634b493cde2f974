#include "storage/error_log.hpp"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace quillora::error_log {
namespace {

constexpr const char* kLoggerName = "quillora::lib";
constexpr const char* kFileName = "quillora.log";
constexpr std::size_t kMaxFileBytes = 5 * 1024 * 1024;
constexpr std::size_t kKeptFiles = 3;

// The logger writing into one folder. It is rebuilt when the state directory changes (a
// different XDG_STATE_HOME), since folders are resolved on every call.
struct OpenLog {
  std::filesystem::path folder;
  std::shared_ptr<spdlog::logger> logger;
};

std::shared_ptr<spdlog::logger> open_logger(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return nullptr;
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / kFileName).string(), kMaxFileBytes,
                                                                       kKeptFiles);
    auto logger = std::make_shared<spdlog::logger>(kLoggerName, std::move(sink));
    logger->set_level(spdlog::level::err);
    logger->flush_on(spdlog::level::err);
    logger->set_error_handler([](const std::string&) {});
    return logger;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

void write_error(const std::optional<std::filesystem::path>& log_folder, std::string_view record) {
  if (!log_folder) return;
  static std::mutex mutex;
  static OpenLog open;
  const std::lock_guard lock(mutex);
  if (!open.logger || open.folder != *log_folder) {
    open = {*log_folder, open_logger(*log_folder)};
  }
  if (!open.logger) return;  // tried again on the next report: the folder may become writable
  try {
    open.logger->log(spdlog::level::err, spdlog::string_view_t(record.data(), record.size()));
  } catch (...) {
    // A failing sink must not fail the report.
  }
}

std::string frontend_error_record(std::string_view message, std::string_view stack, std::string_view component_stack) {
  std::string record = "[Frontend Error] ";
  record.append(message);
  record.append(" \u2014 Stack: ");
  record.append(stack);
  record.append(" \u2014 Component: ");
  record.append(component_stack);
  return record;
}

}  // namespace quillora::error_log

#include "app/app_context.hpp"

#include "app/app_config.hpp"
#include "app/command_table.hpp"
#include "process/paths.hpp"

#include <gio/gio.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillora {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<AppContext> context;
  std::string error;
};

void* build_on_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  job->context = build_app_context(job->error);
  return nullptr;
}

bool automation_requested() {
  const char* value = std::getenv(config::kAutomationVariable);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

std::optional<AppContext> build_app_context(std::string& error) {
  const std::string entry = std::string(config::kAssetResourcePrefix) + "/" + config::kEntryAsset;
  if (!g_resources_get_info(entry.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
    error = "the user-interface asset " + std::string(config::kEntryAsset) + " is not stored in the program";
    return std::nullopt;
  }
  AppContext context;
  context.command_context.app_identifier = config::kIdentifier;
  context.registry = build_command_table();
  // The page's own files live in the Projects folder (get_projects_directory) and the
  // application's folders; anything else it reaches only once a file dialog has chosen it.
  context.file_policy = file_access::default_policy(config::kIdentifier, paths::projects_dir().path);
  context.automation = automation_requested();
  return context;
}

std::optional<AppContext> build_app_context_on_large_stack(std::string& error) {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attributes, build_on_thread, &job) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(EXIT_FAILURE);
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  error = job.error;
  return std::move(job.context);
}

}  // namespace quillora

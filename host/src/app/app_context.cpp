/*
 * Assembles the AppContext that the window is built from. build_app_context first checks that the
 * entry page is compiled into the program, then fills in the command table, the file policy and
 * the automation flag. build_app_context_on_large_stack runs that work on a thread of its own,
 * hands it a ContextJob to write into, and moves the result out once the thread has ended.
 */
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

// Holds a failure until build_on_thread overwrites it, so a job that never ran cannot pass for a
// built context.
struct ContextJob {
  Result<AppContext> context = Error{ErrorCode::Failed, "the context was not built"};
};

void* build_on_thread(void* data) {
  static_cast<ContextJob*>(data)->context = build_app_context();
  return nullptr;
}

// The Projects folder, when the project root is known.
std::optional<paths::fs::path> optional_path(const paths::PathResult& folder) {
  if (!folder) return std::nullopt;
  return *folder;
}

// Only the exact text "1" counts: an unset variable, an empty one or "true" leaves automation off.
bool automation_requested() {
  const char* value = std::getenv(config::kAutomationVariable);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

Result<AppContext> build_app_context() {
  const std::string entry = std::string(config::kAssetResourcePrefix) + "/" + config::kEntryAsset;
  if (!g_resources_get_info(entry.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
    return Result<AppContext>::failure("the user-interface asset " + std::string(config::kEntryAsset) +
                                       " is not stored in the program");
  }
  AppContext context;
  context.command_context.app_identifier = config::kIdentifier;
  context.registry = build_command_table();
  // The page's own files live in the Projects folder (get_projects_directory) and the
  // application's folders; anything else it reaches only once a file dialog has chosen it.
  context.file_policy = file_access::default_policy(config::kIdentifier, optional_path(paths::projects_dir()));
  context.automation = automation_requested();
  return context;
}

Result<AppContext> build_app_context_on_large_stack() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attributes, build_on_thread, &job) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(EXIT_FAILURE);
  }
  pthread_attr_destroy(&attributes);
  // The thread writes into `job`, which lives on this function's stack, so the join must come
  // before the result is read or the function returns.
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace quillora

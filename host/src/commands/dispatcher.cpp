/*
 * Runs a named command and delivers its outcome through the reply callback. Inline commands finish
 * inside `dispatch`; for pool commands a `PoolJob` travels with a GTask, the worker thread fills
 * in its outcome, and the finish callback sends it from the caller's main context. Both ways go
 * through `decode_and_run`, so a handler sees only decoded arguments and its exceptions become
 * failures.
 */
#include "commands/dispatcher.hpp"

#include <gio/gio.h>

#include <exception>
#include <memory>
#include <optional>

namespace quillora {
namespace {

// Data owner: the GTask owns one PoolJob (freed with the task). The job keeps the registry alive
// so the definition pointer stays valid while the worker runs.
struct PoolJob {
  std::shared_ptr<const CommandRegistry> registry;
  const CommandDefinition* definition;
  CommandContext context;
  Json args;
  ReplyFn reply;
  // Written by the worker and read only after the task has returned, so it needs no lock.
  std::optional<Outcome> outcome;
};

void run_pool_job(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* job = static_cast<PoolJob*>(task_data);
  job->outcome = decode_and_run(*job->definition, job->args, job->context);
  g_task_return_boolean(task, TRUE);
}

void finish_pool_job(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<PoolJob*>(g_task_get_task_data(G_TASK(result)));
  if (!job->outcome) job->outcome = Outcome::failure("Task error: task finished without an answer");
  job->reply(*job->outcome);
}

}  // namespace

Outcome decode_and_run(const CommandDefinition& definition, const Json& args, const CommandContext& context) noexcept {
  try {
    // Decoding sits inside the try block as well, since a rule's check may throw.
    if (auto decoded = decode_arguments(definition, args); !decoded) return decoded.fault();
    return definition.handler(args, context);
  } catch (const std::exception& error) {
    return Outcome::failure(std::string("Task error: task panicked: ") + error.what());
  } catch (...) {
    return Outcome::failure("Task error: task panicked");
  }
}

Dispatcher::Dispatcher(std::shared_ptr<const CommandRegistry> registry, CommandContext context)
    : registry_(std::move(registry)), context_(std::move(context)) {}

void Dispatcher::dispatch(const std::string& name, Json args, ReplyFn reply) const {
  const CommandDefinition* definition = registry_->find(name);
  if (definition == nullptr) {
    reply(command_not_found(name));
    return;
  }
  if (definition->mode == RunMode::Inline) {
    reply(decode_and_run(*definition, args, context_));
    return;
  }
  // The job owns copies of everything it needs, so it does not refer back to the dispatcher.
  auto job = std::make_unique<PoolJob>(
      PoolJob{registry_, definition, context_, std::move(args), std::move(reply), std::nullopt});
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, finish_pool_job, nullptr);
  // Ownership passes from the unique pointer to the task here, and the deleter runs when the
  // task's last reference goes. `g_task_run_in_thread` takes its own reference, so the local one
  // may be dropped on return.
  g_task_set_task_data(task, job.release(), [](gpointer data) { delete static_cast<PoolJob*>(data); });
  g_task_run_in_thread(task, run_pool_job);
}

}  // namespace quillora

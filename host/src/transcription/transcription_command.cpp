// `transcribe_audio`: runs "transcribe.py" (in the project root, not in backend/) and answers the
// transcript it prints, checked strictly and written back with the records' own field order.
// Progress lines on the script's standard error go to the job table when the run has a job id,
// and never into a failure text; `transcription_progress` and `cancel_transcription` reach the
// table from the page.

#include "transcription/transcription_command.hpp"
#include "process/script_runner.hpp"
#include "transcription/transcript_records.hpp"
#include "transcription/transcription_jobs.hpp"

#include <gio/gio.h>

#include <memory>

namespace quillora {
namespace {

using transcription::JobTable;

constexpr const char* kCancelled = "Transcription cancelled";

scripts::ScriptInvocation transcription_script(const Json& args) {
  paths::PathResult script = paths::project_root();
  if (script) *script /= "transcribe.py";

  std::vector<std::string> arguments = {args.at("filePath").get<std::string>(),
                                        args.at("modelName").get<std::string>()};
  if (auto language = optional_string(args, "language")) arguments.push_back(std::move(*language));
  return {paths::python_exe(), std::move(script), std::move(arguments), scripts::FailureReport::FullOutput};
}

Outcome transcribe_audio(JobTable& jobs, const Json& args) {
  static const auto schema = transcription::transcription_result_schema(transcription::Speakers::Absent);
  scripts::ScriptInvocation invocation = transcription_script(args);

  const std::optional<std::string> job_id = optional_string(args, "jobId");
  if (!job_id) {
    invocation.watch.stderr_line = [](std::string_view line) { return !transcription::read_progress_line(line); };
    return scripts::run_for_record(invocation, *schema);
  }

  // One reference for this run and the table's stop (a std::function must be copyable); the table
  // lets go of it when the job finishes.
  const std::shared_ptr<GCancellable> stop(g_cancellable_new(), g_object_unref);
  if (!jobs.start(*job_id, [stop] { g_cancellable_cancel(stop.get()); })) {
    return Outcome::failure("A transcription with job id `" + *job_id + "` is already running");
  }
  invocation.watch = {[&jobs, &job_id](std::string_view line) {
                        auto event = transcription::read_progress_line(line);
                        if (!event) return true;
                        jobs.record(*job_id, std::move(*event));
                        return false;
                      },
                      stop.get()};
  std::optional<Outcome> outcome;
  try {
    outcome = scripts::run_for_record(invocation, *schema);
  } catch (...) {
    static_cast<void>(jobs.finish(*job_id));
    throw;
  }
  // A cancel that answered `true` reached the job before this finish, whatever the script did then.
  if (jobs.finish(*job_id)) return Outcome::failure(kCancelled);
  return *std::move(outcome);
}

std::string job_argument(const Json& args) { return args.at("jobId").get<std::string>(); }

}  // namespace

void register_transcription_commands(CommandRegistry& registry) {
  auto jobs = std::make_shared<JobTable>();
  registry.add({"transcribe_audio",
                {{"filePath", ArgType::String},
                 {"modelName", ArgType::String},
                 {"language", ArgType::String, true},
                 {"jobId", ArgType::String, true}},
                RunMode::Pool,
                [jobs](const Json& args, const CommandContext&) { return transcribe_audio(*jobs, args); }});
  registry.add({"transcription_progress",
                {{"jobId", ArgType::String}},
                RunMode::Inline,
                [jobs](const Json& args, const CommandContext&) {
                  std::optional<Json> progress = jobs->progress(job_argument(args));
                  return Outcome::success(progress ? std::move(*progress) : Json(nullptr));
                }});
  registry.add(
      {"cancel_transcription",
       {{"jobId", ArgType::String}},
       RunMode::Inline,
       [jobs](const Json& args, const CommandContext&) { return Outcome::success(jobs->cancel(job_argument(args))); }});
}

}  // namespace quillora

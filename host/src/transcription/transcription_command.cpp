// `transcribe_audio`: runs "transcribe.py" (in the project root, not in backend/) and answers the
// transcript it prints, checked strictly and written back with the records' own field order.

#include "transcription/transcription_command.hpp"
#include "process/script_runner.hpp"
#include "transcription/transcript_records.hpp"

namespace quillora {
namespace {

Outcome transcribe_audio(const Json& args, const CommandContext&) {
  static const auto schema = transcription::transcription_result_schema(transcription::Speakers::Absent);

  paths::PathResult script = paths::project_root();
  if (script.ok()) script.path = *script.path / "transcribe.py";

  std::vector<std::string> arguments = {args.at("filePath").get<std::string>(),
                                        args.at("modelName").get<std::string>()};
  if (auto language = optional_string(args, "language")) arguments.push_back(std::move(*language));

  return scripts::run_for_record(
      {paths::python_exe(), std::move(script), std::move(arguments), scripts::FailureReport::FullOutput}, *schema);
}

}  // namespace

void register_transcription_commands(CommandRegistry& registry) {
  registry.add({"transcribe_audio",
                {{"filePath", ArgType::String}, {"modelName", ArgType::String}, {"language", ArgType::String, true}},
                RunMode::Pool,
                transcribe_audio});
}

}  // namespace quillora

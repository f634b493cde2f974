// `diarize_and_label`: has "diarization.py" decide who speaks when and answers the transcription
// with speaker labels on its words and segments. The access token goes on the script's standard
// input, never on its command line.

#include "diarization/diarization_commands.hpp"
#include "process/script_command.hpp"
#include "process/script_runner.hpp"
#include "transcription/transcript_records.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "diarization.py";

const records::Schema& labelled_transcription_schema() {
  static const auto schema = transcription::transcription_result_schema(transcription::Speakers::Optional);
  return *schema;
}

// Script arguments: the transcription, the audio path, the number of speakers or null, and whether
// to use the GPU (true unless told otherwise). Standard input: {"hf_token": token or null}.
Outcome diarize_and_label(const Json& args, const CommandContext&) {
  const scripts::JsonText transcription = scripts::record_json(
      args.at("transcriptionResult"), labelled_transcription_schema(), "Failed to serialize transcription: ");
  if (!transcription) return transcription.fault();
  const scripts::JsonText secrets = scripts::secret_input(args, {{"hf_token", "hfToken"}});
  if (!secrets) return secrets.fault();

  const auto speakers = optional_unsigned(args, "numSpeakers");
  const bool use_gpu = optional_bool(args, "useGpu").value_or(true);
  return scripts::run_backend_script(
      kScript,
      {"diarize_and_label", *transcription, args.at("audioPath").get<std::string>(),
       speakers ? std::to_string(*speakers) : std::string(scripts::kAbsent), use_gpu ? "true" : "false"},
      labelled_transcription_schema(), *secrets);
}

}  // namespace

void register_diarization_commands(CommandRegistry& registry) {
  registry.add({"diarize_and_label",
                {{"transcriptionResult", ArgType::Object, false,
                  [](const Json& value) { return records::validate(value, labelled_transcription_schema()); }},
                 {"audioPath", ArgType::String},
                 {"hfToken", ArgType::String, true},
                 {"numSpeakers", ArgType::UInt32, true},
                 {"useGpu", ArgType::Boolean, true}},
                RunMode::Pool,
                diarize_and_label});
}

}  // namespace quillora

// Speech cleaning through "audio_cleaner.py": `clean_audio` and `is_deepfilter_available`.

#include "audio_cleaner/audio_cleaner_commands.hpp"
#include "process/script_command.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "audio_cleaner.py";

// The schema is built on the first call and kept in a static, which C++ initialises once even if
// two threads arrive together, so the returned reference stays valid for later calls.
const records::Schema& clean_result_schema() {
  static const auto schema = records::record("CleanAudioResult", {{"output_path", records::string_type()}});
  return *schema;
}

const records::Schema& status_schema() {
  static const auto schema = records::record("DeepFilterStatus", {{"available", records::boolean_type()}});
  return *schema;
}

// Both lookups throw on a missing key or a value that is not text, so the two names must match
// those declared at registration. The script receives its subcommand first, then input, then
// output.
Outcome clean_audio(const Json& args, const CommandContext&) {
  return scripts::answer_field(
      kScript, {"clean_audio", args.at("inputPath").get<std::string>(), args.at("outputPath").get<std::string>()},
      clean_result_schema(), "output_path");
}

// Asked afresh every time; a script that cannot answer is an error, not "unavailable".
Outcome is_deepfilter_available(const Json&, const CommandContext&) {
  // The last argument names the field that status_schema declares; change the two together.
  return scripts::answer_field(kScript, {"is_deepfilter_available"}, status_schema(), "available");
}

}  // namespace

void register_audio_cleaner_commands(CommandRegistry& registry) {
  registry.add(
      {"clean_audio", {{"inputPath", ArgType::String}, {"outputPath", ArgType::String}}, RunMode::Pool, clean_audio});
  registry.add({"is_deepfilter_available", {}, RunMode::Pool, is_deepfilter_available});
}

}  // namespace quillora

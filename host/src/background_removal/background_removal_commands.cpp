// Background removal or replacement through "background_removal.py":
// `remove_background_on_export` and `is_background_removal_available`.

#include "background_removal/background_removal_commands.hpp"
#include "process/script_command.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "background_removal.py";

// The static holds the built schema for the rest of the run, so callers may keep the reference;
// the record is not rebuilt for each export.
const records::Schema& removal_result_schema() {
  static const auto schema = records::record("BackgroundRemovalResult", {{"output_path", records::string_type()}});
  return *schema;
}

const records::Schema& status_schema() {
  static const auto schema = records::record("BackgroundRemovalStatus", {{"available", records::boolean_type()}});
  return *schema;
}

// The list is positional: the subcommand, the input path, the output path, the replacement and its
// value. All four arguments are required texts, because at() throws on a missing key; neither
// replacement text is checked here.
Outcome remove_background_on_export(const Json& args, const CommandContext&) {
  return scripts::answer_field(
      kScript,
      {"remove_background_on_export", args.at("inputPath").get<std::string>(), args.at("outputPath").get<std::string>(),
       args.at("replacement").get<std::string>(), args.at("replacementValue").get<std::string>()},
      removal_result_schema(), "output_path");
}

// Asked afresh every time; a script that cannot answer is an error, not "unavailable".
Outcome is_background_removal_available(const Json&, const CommandContext&) {
  // The script's subcommand is shorter than the host command's name, so renaming one does not
  // rename the other.
  return scripts::answer_field(kScript, {"is_available"}, status_schema(), "available");
}

}  // namespace

void register_background_removal_commands(CommandRegistry& registry) {
  // These keys are the ones remove_background_on_export looks up; a name changed on one side only
  // makes its lookup throw.
  registry.add({"remove_background_on_export",
                {{"inputPath", ArgType::String},
                 {"outputPath", ArgType::String},
                 {"replacement", ArgType::String},
                 {"replacementValue", ArgType::String}},
                RunMode::Pool,
                remove_background_on_export});
  registry.add({"is_background_removal_available", {}, RunMode::Pool, is_background_removal_available});
}

}  // namespace quillora

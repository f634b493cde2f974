// Media information and export through "video_editor.py": `get_video_info`,
// `export_stream_copy`, `export_reencode` and `export_reencode_with_subs`.

#include "video_editor/video_editor_commands.hpp"
#include "process/script_command.hpp"
#include "process/script_runner.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "video_editor.py";

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The initialisation of a local static is thread-safe, which matters because the commands
// run on pool threads.
const records::Schema& video_info_schema() {
  static const auto schema = records::record("VideoInfo", {{"duration", records::float_type()},
                                                           {"size", records::u64_type()},
                                                           {"format", records::string_type()},
                                                           {"width", records::u32_type()},
                                                           {"height", records::u32_type()},
                                                           {"codec", records::string_type()},
                                                           {"fps", records::float_type()}});
  return *schema;
}

// Kept in the same way as the schema above; its one field is the one run_export names when it asks
// for the answer.
const records::Schema& export_result_schema() {
  static const auto schema = records::record("ExportResult", {{"output_path", records::string_type()}});
  return *schema;
}

// Returns a copy, and throws when the key is missing or is not a string, so each key read through
// it must be declared as a string at registration.
std::string text(const Json& args, const char* key) { return args.at(key).get<std::string>(); }

Outcome get_video_info(const Json& args, const CommandContext&) {
  return scripts::run_backend_script(kScript, {"get_video_info", text(args, "inputPath")}, video_info_schema());
}

// Runs one export: the subcommand, the input and output paths, the keep segments as compact JSON,
// then the given text arguments in order.
Outcome run_export(const char* subcommand, const Json& args, std::initializer_list<const char*> trailing) {
  // Done first, so segments that cannot be serialized fail the command before a script is started.
  // Their shape is not checked here: the rule accepts any JSON.
  const scripts::JsonText segments =
      scripts::compact_json(args.at("keepSegments"), "Failed to serialize keep segments: ");
  if (!segments) return segments.fault();
  // The script gets these by position. For "export_reencode" the list ends up as subcommand,
  // input, output, segments, resolution, formatHint.
  std::vector<std::string> arguments = {subcommand, text(args, "inputPath"), text(args, "outputPath"), *segments};
  for (const char* key : trailing) arguments.push_back(text(args, key));
  return scripts::answer_field(kScript, std::move(arguments), export_result_schema(), "output_path");
}

// The three arguments shared by the exports, followed by the extra ones as strings. The order here
// only declares names; the order the script sees is set by run_export.
std::vector<ArgumentRule> export_args(std::initializer_list<const char*> trailing) {
  std::vector<ArgumentRule> args = {
      {"inputPath", ArgType::String}, {"outputPath", ArgType::String}, {"keepSegments", ArgType::AnyJson}};
  for (const char* key : trailing) args.push_back({key, ArgType::String});
  return args;
}

}  // namespace

// Each export names its trailing keys twice, once for the rules and once for the run. A key
// missing from the rules is not declared for the page's call, and one missing from the run never
// reaches the script.
void register_video_editor_commands(CommandRegistry& registry) {
  registry.add({"get_video_info", {{"inputPath", ArgType::String}}, RunMode::Pool, get_video_info});
  registry.add({"export_stream_copy", export_args({}), RunMode::Pool,
                [](const Json& args, const CommandContext&) { return run_export("export_stream_copy", args, {}); }});
  registry.add({"export_reencode", export_args({"resolution", "formatHint"}), RunMode::Pool,
                [](const Json& args, const CommandContext&) {
                  return run_export("export_reencode", args, {"resolution", "formatHint"});
                }});
  registry.add({"export_reencode_with_subs", export_args({"subtitlePath", "resolution", "formatHint"}), RunMode::Pool,
                [](const Json& args, const CommandContext&) {
                  // The subtitle path goes before the resolution, so resolution is the sixth
                  // argument here but the fifth for "export_reencode".
                  return run_export("export_reencode_with_subs", args, {"subtitlePath", "resolution", "formatHint"});
                }});
}

}  // namespace quillora

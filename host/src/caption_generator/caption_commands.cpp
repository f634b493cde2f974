// Caption text through "caption_generator.py": `generate_srt`, `generate_vtt`, `generate_ass` and
// `save_captions`. Line breaking, timing and styling are the script's work.

#include "caption_generator/caption_commands.hpp"
#include "caption_generator/caption_records.hpp"
#include "process/script_command.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "caption_generator.py";
constexpr std::uint64_t kDefaultWordsPerLine = 8;

// Built on first use and kept for the life of the process, so the returned reference stays valid
// for callers on any pool thread.
const records::Schema& caption_content_schema() {
  static const auto schema = records::record("CaptionContent", {{"content", records::string_type()}});
  return *schema;
}

const records::Schema& save_result_schema() {
  static const auto schema = records::record("SaveCaptionsResult", {{"output_path", records::string_type()}});
  return *schema;
}

// The check keeps only a reference to the schema, so the schema must live as long as the
// registered rule that holds the check.
ValueCheck shape_check(const records::Schema& schema) {
  return [&schema](const Json& value) { return records::validate(value, schema); };
}

// The third value of each rule marks it optional, so only `words` must be present. Each shape
// check runs after the type check and can count on an array or object.
std::vector<ArgumentRule> generator_args(bool with_style) {
  std::vector<ArgumentRule> args = {
      {"words", ArgType::Array, false, shape_check(captions::caption_words_schema())},
      {"deletedIndices", ArgType::Array, true, shape_check(captions::deleted_indices_schema())},
      {"wordsPerLine", ArgType::UInt64, true},
  };
  // Only declared arguments are checked. A `style` sent to `generate_srt` is neither validated nor
  // read, since `generate` gets the same false flag.
  if (with_style) args.push_back({"style", ArgType::Object, true, shape_check(captions::caption_style_schema())});
  return args;
}

// Script arguments: the words, the deleted indices or null, the words per line, and for ASS the
// style or null.
Outcome generate(const char* subcommand, const Json& args, bool with_style) {
  const scripts::JsonText words =
      scripts::record_json(args.at("words"), captions::caption_words_schema(), "Failed to serialize words: ");
  if (!words) return words.fault();

  // The script takes its arguments by position, so a missing list still needs a placeholder to
  // keep the words per line in its place.
  std::string deleted = scripts::kAbsent;
  if (const auto found = args.find("deletedIndices"); found != args.end() && !found->is_null()) {
    const scripts::JsonText text = scripts::compact_json(*found, "Failed to serialize deleted indices: ");
    if (!text) return text.fault();
    deleted = *text;
  }

  // Absent and null both give 8, while an explicit number is passed on unchanged, 0 included.
  const std::uint64_t per_line = optional_unsigned(args, "wordsPerLine").value_or(kDefaultWordsPerLine);
  std::vector<std::string> arguments = {subcommand, *words, deleted, std::to_string(per_line)};

  if (with_style) {
    std::string style = scripts::kAbsent;
    if (const auto found = args.find("style"); found != args.end() && !found->is_null()) {
      const scripts::JsonText text =
          scripts::record_json(*found, captions::caption_style_schema(), "Failed to serialize style: ");
      if (!text) return text.fault();
      style = *text;
    }
    // The style goes last, so the positions before it are the same for all three formats.
    arguments.push_back(style);
  }
  return scripts::answer_field(kScript, std::move(arguments), caption_content_schema(), "content");
}

// Both arguments are declared as required strings, so `at` and `get` find what they expect once
// decoding has passed.
Outcome save_captions(const Json& args, const CommandContext&) {
  return scripts::answer_field(
      kScript, {"save_captions", args.at("content").get<std::string>(), args.at("outputPath").get<std::string>()},
      save_result_schema(), "output_path");
}

}  // namespace

// The flag given to `generator_args` must match the one given to `generate`: a mismatch would
// either drop a checked style or pass on an unchecked one. Pool mode keeps the script run off the
// GTK thread.
void register_caption_commands(CommandRegistry& registry) {
  registry.add({"generate_srt", generator_args(false), RunMode::Pool,
                [](const Json& args, const CommandContext&) { return generate("generate_srt", args, false); }});
  registry.add({"generate_vtt", generator_args(false), RunMode::Pool,
                [](const Json& args, const CommandContext&) { return generate("generate_vtt", args, false); }});
  registry.add({"generate_ass", generator_args(true), RunMode::Pool,
                [](const Json& args, const CommandContext&) { return generate("generate_ass", args, true); }});
  registry.add(
      {"save_captions", {{"content", ArgType::String}, {"outputPath", ArgType::String}}, RunMode::Pool, save_captions});
}

}  // namespace quillora

/*
 * Turns the page's JSON messages into typed requests and dialog options back into JSON.
 * parse_message checks the nesting depth, parses the text, and then uses `kind` to choose which
 * fields to read and which request to return. Malformed input comes back as an Invalid error built
 * by fail, so the caller gets either a complete request or a reason.
 */
#include "bridge/bridge_protocol.hpp"

namespace quillora::bridge {
namespace {

Error fail(std::string text) { return {ErrorCode::Invalid, "Invalid bridge message: " + std::move(text)}; }

// The deepest nesting of lists and objects a message may have. The page's messages nest a few
// levels (a transcription result: object, segments, words, word); copying, comparing or
// writing out a value recurses once per level, so a value nested hundreds of thousands of
// levels deep would exhaust the stack. It is refused before it is parsed.
constexpr int kMaxNesting = 100;

// True when lists and objects in the JSON text nest deeper than kMaxNesting. Brackets inside
// strings do not count; a text that is not JSON is left to the parser to refuse.
bool nests_too_deep(const std::string& text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string and a bracket following it is still not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The count goes up before the comparison: the 100th open bracket passes and the 101st
      // refuses the text.
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take the depth below zero. That does no harm, since such a
      // text is not JSON and the parser refuses it.
      --depth;
    }
  }
  return false;
}

// One bad entry refuses the whole list, so a dialog never opens with part of its filters. An empty
// list is accepted.
Result<std::vector<DialogFilter>> parse_filters(const Json& value) {
  if (!value.is_array()) return fail("`filters` must be a list");
  std::vector<DialogFilter> filters;
  for (const Json& item : value) {
    if (!item.is_object()) return fail("each filter must be an object");
    const auto name = item.find("name");
    const auto extensions = item.find("extensions");
    if (name == item.end() || !name->is_string()) return fail("each filter needs a text `name`");
    if (extensions == item.end() || !extensions->is_array()) return fail("each filter needs a list of `extensions`");
    DialogFilter filter{name->get<std::string>(), {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return fail("filter extensions must be texts");
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

Result<DialogOptions> parse_dialog_options(const Json& message) {
  DialogOptions options;
  const auto found = message.find("options");
  // Options that are missing or null mean the defaults: no filters and no starting path.
  if (found == message.end() || found->is_null()) return options;
  if (!found->is_object()) return fail("`options` must be an object");
  if (auto filters = found->find("filters"); filters != found->end() && !filters->is_null()) {
    auto parsed = parse_filters(*filters);
    if (!parsed) return parsed.fault();
    options.filters = std::move(parsed).value();
  }
  // Unlike malformed filters, a `defaultPath` that is not text is passed over without an error.
  if (auto path = found->find("defaultPath"); path != found->end() && path->is_string()) {
    options.default_path = path->get<std::string>();
  }
  return options;
}

// Returns a pointer into `message`, or null when the field is missing or not text. The pointer is
// good only while the message lives and that field is left alone, so callers copy the text into
// their request.
const std::string* text_field(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

}  // namespace

Result<Request> parse_message(const std::string& text) {
  if (nests_too_deep(text)) return fail("nested deeper than " + std::to_string(kMaxNesting) + " levels");
  // With exceptions off, a syntax error yields a discarded value, which the next line turns into
  // an ordinary failure.
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return fail("not JSON");
  if (!message.is_object()) return fail("not an object");
  const std::string* kind = text_field(message, "kind");
  if (kind == nullptr) return fail("no `kind`");

  if (*kind == "invoke") {
    const std::string* command = text_field(message, "command");
    if (command == nullptr) return fail("no command name");
    Json args = Json::object();
    if (auto found = message.find("args"); found != message.end() && !found->is_null()) {
      if (!found->is_object()) return fail("the arguments of command " + *command + " are not an object");
      // Moving the arguments out avoids copying a large payload. `command` points at a different
      // field of the message, so it stays valid for the return below.
      args = std::move(*found);
    }
    return InvokeRequest{*command, std::move(args)};
  }
  if (*kind == "openDialog" || *kind == "saveDialog") {
    auto options = parse_dialog_options(message);
    if (!options) return options.fault();
    if (*kind == "openDialog") return OpenDialogRequest{std::move(options).value()};
    return SaveDialogRequest{std::move(options).value()};
  }
  if (*kind == "readTextFile") {
    const std::string* path = text_field(message, "path");
    if (path == nullptr) return fail("readTextFile needs a text `path`");
    return ReadTextFileRequest{*path};
  }
  if (*kind == "writeTextFile") {
    const std::string* path = text_field(message, "path");
    const std::string* contents = text_field(message, "contents");
    // Both fields must be present as text, but empty contents are accepted and ask for an empty
    // file.
    if (path == nullptr || contents == nullptr) return fail("writeTextFile needs a text `path` and `contents`");
    return WriteTextFileRequest{*path, *contents};
  }
  if (*kind == "automation.pushDialogAnswer") {
    const auto answer = message.find("answer");
    // No answer and a null answer both become an empty optional, kept distinct from a path that is
    // an empty text.
    if (answer == message.end() || answer->is_null()) return PushDialogAnswerRequest{std::nullopt};
    if (!answer->is_string()) return fail("a dialog answer must be a path or null");
    return PushDialogAnswerRequest{answer->get<std::string>()};
  }
  if (*kind == "automation.dialogRequests") return DialogRequestsRequest{};
  return fail("unknown kind " + *kind);
}

// Writes both keys every time, with null for an absent path. A single filter "Video" with the
// extension "mp4" gives {"filters": [{"name": "Video", "extensions": ["mp4"]}], "defaultPath":
// null}, a form parse_dialog_options also accepts under `options`.
Json dialog_options_to_json(const DialogOptions& options) {
  Json filters = Json::array();
  for (const DialogFilter& filter : options.filters) {
    filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  }
  return {{"filters", filters}, {"defaultPath", options.default_path ? Json(*options.default_path) : Json(nullptr)}};
}

}  // namespace quillora::bridge

#pragma once
// Messages from the web view to the host. The page's `window.quillora` object (see user_script)
// posts one JSON text per call; this module turns it into a typed request or a clear error.

#include "commands/outcome.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillora::bridge {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" means any file
};

struct DialogOptions {
  std::vector<DialogFilter> filters;
  std::optional<std::string> default_path;
};

struct InvokeRequest {
  std::string command;
  Json args;  // always an object
};
struct OpenDialogRequest {
  DialogOptions options;
};
struct SaveDialogRequest {
  DialogOptions options;
};
struct ReadTextFileRequest {
  std::string path;
};
struct WriteTextFileRequest {
  std::string path;
  std::string contents;
};
struct PushDialogAnswerRequest {
  std::optional<std::string> answer;
};
struct DialogRequestsRequest {};

using Request = std::variant<InvokeRequest, OpenDialogRequest, SaveDialogRequest, ReadTextFileRequest,
                             WriteTextFileRequest, PushDialogAnswerRequest, DialogRequestsRequest>;

// Parses one message (its JSON text); a message that makes no request fails as Invalid. Never throws.
[[nodiscard]] Result<Request> parse_message(const std::string& text);

[[nodiscard]] Json dialog_options_to_json(const DialogOptions& options);

}  // namespace quillora::bridge

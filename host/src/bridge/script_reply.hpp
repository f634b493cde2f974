#pragma once
// One pending answer to a message from the page. It holds references to WebKit's reply object
// and to the page's JavaScript context until it is answered, and answers exactly once: if it is
// destroyed unanswered, the page's promise is rejected rather than left pending forever.

#include "commands/outcome.hpp"
#include "handles/owned.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace quillora::bridge {

class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply();

  void resolve(const Json& value);
  void reject(const std::string& text);
  // Resolves with the outcome's value or rejects with its error text.
  void answer(const Outcome& outcome);

 private:
  Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
  GObjectRef<JSCContext> context_;
  bool answered_ = false;
};

using ReplyHandle = std::shared_ptr<PendingReply>;

// JSON text for the page; invalid UTF-8 inside texts is replaced rather than failing.
[[nodiscard]] std::string to_json_text(const Json& value);

}  // namespace quillora::bridge

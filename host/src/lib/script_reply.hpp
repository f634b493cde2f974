#pragma once
// One pending answer to a message from the page. It holds references to WebKit's reply object
// and to the page's JavaScript context until it is answered, and answers exactly once: if it is
// destroyed unanswered, the page's promise is rejected rather than left pending forever.

#include "lib/outcome.hpp"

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
  void answer(const Outcome& outcome);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

using ReplyHandle = std::shared_ptr<PendingReply>;

// JSON text for the page; invalid UTF-8 inside texts is replaced rather than failing.
[[nodiscard]] std::string to_json_text(const Json& value);

}  // namespace quillora::bridge

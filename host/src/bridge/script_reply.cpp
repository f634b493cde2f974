/*
 * Hands an outcome to WebKit as the page's answer: a value travels as a string of JSON text, an
 * error as a plain message. `answered_` is shared by both ways and the destructor, so the first
 * answer wins.
 */
#include "bridge/script_reply.hpp"

namespace quillora::bridge {

std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(add_ref(context)) {}

PendingReply::~PendingReply() {
  if (!answered_) reject("The host dropped the request without an answer");
}

void PendingReply::resolve(const Json& value) {
  if (answered_) return;
  // Built before `answered_` is set, so if this throws, the reply can still be rejected.
  const std::string text = to_json_text(value);
  answered_ = true;
  g_autoptr(JSCValue) result = jsc_value_new_string(context_.get(), text.c_str());
  webkit_script_message_reply_return_value(reply_.get(), result);
}

void PendingReply::reject(const std::string& text) {
  if (answered_) return;
  answered_ = true;
  webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
}

void PendingReply::answer(const Outcome& outcome) {
  if (outcome.ok()) {
    resolve(outcome.value());
  } else {
    reject(outcome.error());
  }
}

}  // namespace quillora::bridge

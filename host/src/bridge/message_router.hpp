#pragma once
// The one boundary between the page's messages and the host: every message kind (commands,
// dialogs, text-file reads and writes, the automation calls) enters here, and whatever happens on
// the way, a bad message, a refusal or an exception, becomes an answer. Every message gets
// exactly one.

#include "bridge/dialogs.hpp"
#include "bridge/file_access.hpp"
#include "commands/dispatcher.hpp"

#include <gtk/gtk.h>

#include <string_view>

namespace quillora::bridge {

// The prefix of the answer when something in the host failed unexpectedly.
inline constexpr const char* kHostErrorPrefix = "Host error: ";

class MessageRouter {
 public:
  // Lifetime: the router keeps references to the dispatcher, the dialogs and the policy; they and
  // `parent` (which may be null) must outlive it.
  MessageRouter(const Dispatcher& dispatcher, DialogService& dialogs, const file_access::AccessPolicy& policy,
                GtkWindow* parent);

  // Answers one message (its JSON text). `from_app_page` says whether it came from the
  // application's own page; other pages are refused. `answer` is called exactly once: at once, or
  // later on the main thread for pool commands and dialogs.
  void route(std::string_view text, bool from_app_page, const ReplyFn& answer) const noexcept;

 private:
  void route_request(Request& request, const ReplyFn& answer) const;

  const Dispatcher& dispatcher_;
  DialogService& dialogs_;
  const file_access::AccessPolicy& policy_;
  GtkWindow* parent_;
};

}  // namespace quillora::bridge

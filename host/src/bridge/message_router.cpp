/*
 * Turns one JSON message from the page into one answer. `route` refuses other pages, parses the
 * text and hands the typed request to `route_request`, which picks the dispatcher, the dialogs or
 * the file functions by the request's type. These paths reply through one wrapped callback that
 * lets only the first answer through. A path picked in a dialog is recorded in the policy's
 * `chosen`, and the same policy is handed to later text-file reads and writes.
 */
#include "bridge/message_router.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillora::bridge {
namespace {

Error host_error(const char* detail) { return {ErrorCode::Failed, std::string(kHostErrorPrefix) + detail}; }

// Passes on the first answer only, so that a failure caught after an answer was given cannot
// answer a second time.
ReplyFn first_answer_only(const ReplyFn& answer) {
  // Copies of the returned function share this flag through the pointer, so an answer given by one
  // copy silences the others.
  auto answered = std::make_shared<bool>(false);
  return [answer, answered](const Outcome& outcome) {
    if (*answered) return;
    *answered = true;
    answer(outcome);
  };
}

// Calls `step`; anything it throws becomes the answer.
template <typename Step>
void guarded(const ReplyFn& answer, Step&& step) noexcept {
  // The function is noexcept, so an exception thrown by `answer` itself inside one of the handlers
  // below ends the process.
  try {
    step();
  } catch (const std::exception& error) {
    answer(host_error(error.what()));
  } catch (...) {
    answer(host_error("unknown failure"));
  }
}

bool offers_extension(const DialogOptions& options, std::string_view extension) {
  // The comparison is exact: a filter listing `qprj` matches, while `.qprj` or `QPRJ` does not.
  return std::any_of(options.filters.begin(), options.filters.end(), [&](const DialogFilter& filter) {
    return std::find(filter.extensions.begin(), filter.extensions.end(), extension) != filter.extensions.end();
  });
}

}  // namespace

MessageRouter::MessageRouter(const Dispatcher& dispatcher, DialogService& dialogs,
                             const file_access::AccessPolicy& policy, GtkWindow* parent)
    : dispatcher_(dispatcher), dialogs_(dialogs), policy_(policy), parent_(parent) {}

void MessageRouter::route(std::string_view text, bool from_app_page, const ReplyFn& answer) const noexcept {
  guarded(answer, [&] {
    const ReplyFn once = first_answer_only(answer);
    // The inner guard reports through `once`, so an exception raised after an answer is dropped.
    // The outer guard matters only if building `once` throws, when nothing has been answered yet.
    guarded(once, [&] {
      if (!from_app_page) {
        once(Outcome::failure("The host bridge is only available to the application's own page", ErrorCode::Denied));
        return;
      }
      auto parsed = parse_message(std::string(text));
      if (!parsed) {
        once(parsed.fault());
        return;
      }
      route_request(*parsed, once);
    });
  });
}

void MessageRouter::route_request(Request& request, const ReplyFn& answer) const {
  std::visit(
      [&](auto& message) {
        using T = std::decay_t<decltype(message)>;
        if constexpr (std::is_same_v<T, InvokeRequest>) {
          // The arguments are moved out of the request, which is why it arrives by non-const
          // reference; it must not be read again afterwards.
          dispatcher_.dispatch(message.command, std::move(message.args), answer);
        } else if constexpr (std::is_same_v<T, OpenDialogRequest> || std::is_same_v<T, SaveDialogRequest>) {
          const DialogKind kind = std::is_same_v<T, OpenDialogRequest> ? DialogKind::Open : DialogKind::Save;
          const bool offers_projects = kind == DialogKind::Save && offers_extension(message.options, "qprj");
          // The choice arrives later from GTK's main loop, outside the guard of `route`. The
          // chosen path is the user's word that the page may read or write it.
          dialogs_.show(parent_, kind, message.options,
                        [answer, chosen = policy_.chosen, offers_projects](std::optional<std::string> path) noexcept {
                          guarded(answer, [&] {
                            // Recording comes before the answer, because the next line moves the
                            // path away and the page may use it as soon as it is told. Without a
                            // path nothing is recorded and the answer is null.
                            if (path && chosen) chosen->add(*path, offers_projects);
                            answer(Outcome::success(path ? Json(std::move(*path)) : Json(nullptr)));
                          });
                        });
        } else if constexpr (std::is_same_v<T, ReadTextFileRequest>) {
          answer(file_access::read_text_file(policy_, message.path));
        } else if constexpr (std::is_same_v<T, WriteTextFileRequest>) {
          answer(file_access::write_text_file(policy_, message.path, message.contents));
        } else if constexpr (std::is_same_v<T, PushDialogAnswerRequest>) {
          if (!dialogs_.automation())
            return answer(Outcome::failure("Dialog answers can only be queued under automation", ErrorCode::Denied));
          dialogs_.push_answer(std::move(message.answer));
          answer(Outcome::success(nullptr));
        } else if constexpr (std::is_same_v<T, DialogRequestsRequest>) {
          if (!dialogs_.automation())
            return answer(Outcome::failure("Dialog requests are only recorded under automation", ErrorCode::Denied));
          answer(Outcome::success(dialogs_.requests()));
        }
      },
      request);
}

}  // namespace quillora::bridge

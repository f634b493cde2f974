#pragma once
// The file-dialog service: open one file, or choose where to save. Under test automation the
// answers come from a queue that the tests fill, because WebDriver cannot drive a native dialog.

#include "bridge/bridge_protocol.hpp"

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace quillora {

// Called with the chosen path, or nothing when the user cancelled.
using DialogAnswerFn = std::function<void(std::optional<std::string>)>;

enum class DialogKind { Open, Save };

class DialogService {
 public:
  explicit DialogService(bool automation) : automation_(automation) {}
  DialogService(const DialogService&) = delete;
  DialogService& operator=(const DialogService&) = delete;

  // `parent` may be null. `answer` is called exactly once, on the main thread.
  void show(GtkWindow* parent, DialogKind kind, const bridge::DialogOptions& options, DialogAnswerFn answer);

  // Automation only: queue the answer for the next dialog (or the one already waiting).
  void push_answer(std::optional<std::string> answer);
  // Automation only: every dialog asked for so far.
  [[nodiscard]] Json requests() const { return requests_; }
  [[nodiscard]] bool automation() const { return automation_; }

 private:
  void show_native(GtkWindow* parent, DialogKind kind, const bridge::DialogOptions& options, DialogAnswerFn answer);

  bool automation_;
  Json requests_ = Json::array();
  std::deque<std::optional<std::string>> queued_answers_;
  std::deque<DialogAnswerFn> waiting_dialogs_;
};

}  // namespace quillora

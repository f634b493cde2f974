/*
 * Asks for a file through a native GTK chooser or, under automation, pairs each dialog with an
 * answer supplied by push_answer. In automation either side may come first: an early answer waits
 * in one queue, an early dialog in the other, and both are served in order of arrival. Since each
 * side empties the other's queue before adding to its own, at most one queue holds entries at a
 * time. A native dialog carries its answer function as object data until on_response takes it
 * back.
 */
#include "bridge/dialogs.hpp"

#include "handles/owned.hpp"

#include <glib/gstdio.h>

#include <filesystem>
#include <memory>

namespace quillora {
namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<bridge::DialogFilter>& filters) {
  for (const bridge::DialogFilter& item : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, item.name.c_str());
    for (const std::string& extension : item.extensions) {
      if (extension == "*") {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      // Match the extension in any letter case: "clip.MP4" is a video too.
      std::string pattern = "*.";
      // Letters become two-letter classes and other characters are copied: "mp4" gives
      // "*.[mM][pP]4".
      for (char c : extension) {
        if (g_ascii_isalpha(c)) {
          pattern += '[';
          pattern += g_ascii_tolower(c);
          pattern += g_ascii_toupper(c);
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  }
}

// For "/home/u/clip.srt" with no such folder, Save opens /home/u and fills in "clip.srt", while
// Open only goes to /home/u. If the parent folder does not exist, Save still proposes the name and
// Open proposes nothing.
void propose_path(GtkFileChooser* chooser, DialogKind kind, const std::optional<std::string>& default_path) {
  if (!default_path || default_path->empty()) return;
  const std::filesystem::path path(*default_path);
  // This test comes first because a folder's own last part would otherwise be offered as a file
  // name when saving.
  if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
    return;
  }
  if (kind == DialogKind::Save) {
    if (path.has_parent_path() && g_file_test(path.parent_path().c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else if (path.has_parent_path() && g_file_test(path.parent_path().c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
}

constexpr const char* kAnswerKey = "quillora-dialog-answer";

void forget_answer(gpointer answer) { delete static_cast<DialogAnswerFn*>(answer); }

// Data owner: a native dialog keeps its creation reference until its response arrives here, where
// it is released (the pattern GTK documents for GtkFileChooserNative). Its answer function lives
// on the dialog as object data: taken back here, or freed with the dialog, which rejects the
// page's request rather than leaving it pending.
void on_response(GtkNativeDialog* native, gint response, gpointer) {
  // Declared first and so destroyed last: the dialog outlives the filename lookup and the call of
  // the answer.
  const GObjectRef<GtkNativeDialog> dialog(native);
  // Stealing removes the data without running forget_answer, which leaves this pointer as the sole
  // owner; a plain get would lead to a second delete when the dialog is freed.
  const std::unique_ptr<DialogAnswerFn> answer(
      static_cast<DialogAnswerFn*>(g_object_steal_data(G_OBJECT(native), kAnswerKey)));
  std::optional<std::string> chosen;
  // Any other response, or an accepted choice without a local file name, leaves `chosen` empty and
  // is reported as a cancel.
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native));
    if (filename != nullptr) chosen = filename;
  }
  if (answer) (*answer)(std::move(chosen));
}

}  // namespace

void DialogService::show(GtkWindow* parent, DialogKind kind, const bridge::DialogOptions& options,
                         DialogAnswerFn answer) {
  if (!automation_) {
    show_native(parent, kind, options, std::move(answer));
    return;
  }
  Json request = bridge::dialog_options_to_json(options);
  request["kind"] = kind == DialogKind::Open ? "open" : "save";
  // Recorded before any answer is given, so the request is already listed when the callback runs.
  requests_.push_back(std::move(request));
  if (!queued_answers_.empty()) {
    // The entry leaves the queue before the callback runs, because the callback may ask for
    // another dialog and must not meet the same answer again.
    auto next = std::move(queued_answers_.front());
    queued_answers_.pop_front();
    answer(std::move(next));
    return;
  }
  waiting_dialogs_.push_back(std::move(answer));
}

// An empty answer counts as an entry of its own: it cancels one dialog.
void DialogService::push_answer(std::optional<std::string> answer) {
  if (!waiting_dialogs_.empty()) {
    DialogAnswerFn waiting = std::move(waiting_dialogs_.front());
    waiting_dialogs_.pop_front();
    waiting(std::move(answer));
    return;
  }
  queued_answers_.push_back(std::move(answer));
}

void DialogService::show_native(GtkWindow* parent, DialogKind kind, const bridge::DialogOptions& options,
                                DialogAnswerFn answer) {
  const bool open = kind == DialogKind::Open;
  GObjectRef<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      open ? "Open File" : "Save File", parent, open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE,
      open ? "_Open" : "_Save", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  if (!open) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options.filters);
  propose_path(chooser, kind, options.default_path);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  // The function moves to the heap because object data holds only a pointer. From here the dialog
  // owns it, and forget_answer deletes it if no response ever takes it.
  g_object_set_data_full(G_OBJECT(dialog.get()), kAnswerKey,
                         std::make_unique<DialogAnswerFn>(std::move(answer)).release(), forget_answer);
  g_signal_connect(dialog.get(), "response", G_CALLBACK(on_response), nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
  // The dialog holds itself until on_response takes the reference back.
  static_cast<void>(dialog.release());
}

}  // namespace quillora

#pragma once
// The one application window: a GTK window holding the web view that shows the user interface,
// with the command bridge, the asset scheme and (under test automation) WebDriver support.

#include "lib/app_context.hpp"
#include "lib/dialogs.hpp"
#include "lib/dispatcher.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillora {

class AppWindow {
 public:
  explicit AppWindow(AppContext context);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow();

  // Shows the window and loads the user interface.
  void show();

 private:
  void create_web_view();
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);

  static void on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);

  AppContext context_;
  Dispatcher dispatcher_;
  DialogService dialogs_;
  GtkWidget* window_ = nullptr;                          // owned by GTK's toplevel list until destroyed
  WebKitWebContext* web_context_ = nullptr;              // owned reference
  WebKitUserContentManager* content_manager_ = nullptr;  // owned reference
  WebKitWebView* view_ = nullptr;                        // owned by window_ once packed
  gulong message_handler_id_ = 0;
};

}  // namespace quillora

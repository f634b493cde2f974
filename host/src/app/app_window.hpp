#pragma once
// The one application window: a GTK window holding the web view that shows the user interface,
// with the command bridge, the asset scheme and (under test automation) WebDriver support.

#include "app/app_context.hpp"
#include "bridge/dialogs.hpp"
#include "bridge/file_transfer.hpp"
#include "bridge/message_router.hpp"
#include "commands/dispatcher.hpp"
#include "handles/owned.hpp"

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

  static void on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer self);

  AppContext context_;
  // Owned by GTK's list of toplevels until destroyed; closing it ends the main loop.
  GtkWidget* window_;
  Dispatcher dispatcher_;
  DialogService dialogs_;
  bridge::MessageRouter router_;
  bridge::TransferContext transfer_context_;
  GObjectRef<WebKitWebContext> web_context_;
  GObjectRef<WebKitUserContentManager> content_manager_;
  WebKitWebView* view_ = nullptr;  // owned by window_ once packed
  gulong message_handler_id_ = 0;
};

}  // namespace quillora

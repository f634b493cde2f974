/*
 * Builds the GTK window around one WebKit view and connects the page to the host. The constructor
 * sets up the members and then calls create_web_view, which configures storage, the asset scheme,
 * the script bridge and the view; show() starts the load afterwards. Page messages arrive in
 * on_script_message and go through the router, whose outcome answers the pending reply. Requests
 * on the application's scheme arrive in on_asset_request, which serves either a file transfer or a
 * compiled-in resource. The callbacks are static and get the window back through their user-data
 * pointer, so the object must stay at one address while they are connected.
 */
#include "app/app_window.hpp"

#include "app/app_config.hpp"
#include "app/startup_probe.hpp"
#include "bridge/script_reply.hpp"
#include "bridge/user_script.hpp"
#include "storage/user_dirs.hpp"

#include <glib/gstdio.h>

#include <cstring>
#include <string_view>

namespace quillora {
namespace {

// Picks the content type from the end of the path, comparing case-sensitively. The dot is part of
// each entry, so "/app.mjs" does not match ".js" and "/data.json" matches only ".json". An
// unlisted ending gets the generic binary type.
const char* mime_type_for(std::string_view path) {
  struct Entry {
    std::string_view extension;
    const char* mime;
  };
  static constexpr Entry kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
      {".woff", "font/woff"}, {".ttf", "font/ttf"},          {".wasm", "application/wasm"},
      {".txt", "text/plain"}, {".map", "application/json"},  {".wav", "audio/wav"},
  };
  for (const Entry& entry : kTypes) {
    if (path.size() >= entry.extension.size() && path.substr(path.size() - entry.extension.size()) == entry.extension) {
      return entry.mime;
    }
  }
  return "application/octet-stream";
}

// Tells whether the view currently shows one of the application's pages. The slash that ends
// kOrigin matters: without it, a host that merely starts with "app" would match too. A view that
// has no address yet counts as foreign.
bool is_app_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  static constexpr std::string_view kOrigin = "quillora://app/";
  return uri != nullptr && std::string_view(uri).substr(0, kOrigin.size()) == kOrigin;
}

}  // namespace

// Members are initialised in the order the class declares them, so context_ and window_ must stay
// declared ahead of the members built from them. The web view comes last because its handlers
// receive `this` and use the router and the transfer context.
AppWindow::AppWindow(AppContext context)
    : context_(std::move(context)),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      dispatcher_(context_.registry, context_.command_context),
      dialogs_(context_.automation),
      router_(dispatcher_, dialogs_, context_.file_policy, GTK_WINDOW(window_)),
      transfer_context_{context_.file_policy, context_.command_context.app_identifier} {
  create_web_view();
}

AppWindow::~AppWindow() {
  // The content manager and the web context may outlive this object inside WebKit: no handler
  // may call back into it afterwards.
  if (content_manager_ && message_handler_id_ != 0) {
    g_signal_handler_disconnect(content_manager_.get(), message_handler_id_);
  }
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
}

void AppWindow::create_web_view() {
  // The web view's storage lives in the application's per-user folders; creating the data folder
  // here also gives the autosave its home.
  const auto data_dir = user_dirs::data_dir(config::kIdentifier);
  const auto cache_dir = user_dirs::cache_dir(config::kIdentifier);
  // Mode 0700 keeps newly created folders readable by their owner alone. A folder that already
  // exists is left as it is.
  if (data_dir) g_mkdir_with_parents(data_dir->c_str(), 0700);
  if (cache_dir) g_mkdir_with_parents(cache_dir->c_str(), 0700);
  // The options are name and value pairs ended by a null name. A null folder stands in a value's
  // place, so it does not cut the list short.
  g_autoptr(WebKitWebsiteDataManager) data_manager =
      webkit_website_data_manager_new("base-data-directory", data_dir ? data_dir->c_str() : nullptr,
                                      "base-cache-directory", cache_dir ? cache_dir->c_str() : nullptr, nullptr);
  g_autoptr(WebKitMemoryPressureSettings) memory_settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory_settings, config::kWebMemoryCheckIntervalSeconds);
  // Both settings can only be given while the context is being constructed, which is why it is
  // made with g_object_new and the two objects are prepared first.
  web_context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                     "memory-pressure-settings", memory_settings, nullptr)));

  webkit_web_context_register_uri_scheme(web_context_.get(), config::kAssetScheme, on_asset_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  // Marking the scheme as secure lets WebKit treat its pages as a secure context; marking it
  // CORS-enabled lets requests to it take part in cross-origin checks instead of being refused for
  // their scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, config::kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::kAssetScheme);

  if (context_.automation) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_manager_.reset(webkit_user_content_manager_new());
  // The script is injected at document start, before the page's own scripts run, so they can rely
  // on what it defines. It goes into the top frame only; embedded frames do not get it.
  const std::string script = bridge::user_script_source(context_.automation);
  g_autoptr(WebKitUserScript) user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), user_script);
  // Connected before the handler is registered, so that no message can arrive without a receiver.
  // The detail after "::" has to equal the name registered below, or the signal would not reach
  // this callback.
  message_handler_id_ = g_signal_connect(content_manager_.get(), "script-message-with-reply-received::quillora",
                                         G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_.get(),
                                                                         bridge::kMessageHandlerName, nullptr);

  g_autoptr(WebKitWebsitePolicies) policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // Context, content manager and the automation flag are fixed at construction. The new view holds
  // a floating reference, which the window takes over when the view is added to it below.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                                       content_manager_.get(), "website-policies", policies,
                                       "is-controlled-by-automation", context_.automation ? TRUE : FALSE, nullptr));

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  // Together with the autoplay policy above, this lets the page start playback from code, without
  // a click first.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, context_.automation ? TRUE : FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_changed), this);
  startup_probe::watch(view_);

  gtk_window_set_title(GTK_WINDOW(window_), config::kWindowTitle);
  gtk_window_set_role(GTK_WINDOW(window_), config::kWindowLabel);
  gtk_window_set_default_size(GTK_WINDOW(window_), config::kInitialWidth, config::kInitialHeight);
  GdkGeometry hints{};
  hints.min_width = config::kMinimumWidth;
  hints.min_height = config::kMinimumHeight;
  // Sets the smallest size the user can shrink the window to; the size request on the view asks
  // GTK for the same minimum from inside.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view_), config::kMinimumWidth, config::kMinimumHeight);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Ends gtk_main when the window goes away, whether the user closed it or on_view_close destroyed
  // it.
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

void AppWindow::show() {
  // The load is asynchronous and makes progress only once the main loop runs.
  webkit_web_view_load_uri(view_, config::kEntryUri);
  gtk_widget_show_all(window_);
}

// The message and the reply belong to WebKit for the duration of the call; the pending reply takes
// its own references and answers once, possibly after this returns.
void AppWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  auto pending = std::make_shared<bridge::PendingReply>(reply, jsc_value_get_context(value));
  // A string is taken as message text unchanged, while any other value is turned into JSON. A
  // value with no JSON form, such as undefined, gives null and is passed on as an empty text.
  g_autofree gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  self->router_.route(text != nullptr ? text : "", is_app_page(self->view_),
                      [pending](const Outcome& outcome) { pending->answer(outcome); });
}

void AppWindow::on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  // Transfers share the scheme with the assets, so they are split off before the resource lookup.
  // The page check looks at the view that made the request.
  if (std::string_view(path).substr(0, bridge::kTransferPathPrefix.size()) == bridge::kTransferPathPrefix) {
    const auto* self = static_cast<AppWindow*>(data);
    bridge::serve_transfer(request, is_app_page(webkit_uri_scheme_request_get_web_view(request)),
                           self->transfer_context_);
    return;
  }
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const bool app_host = std::string_view(uri).substr(0, std::strlen("quillora://app/")) == "quillora://app/";
  if (path.empty() || path == "/") path = std::string("/") + config::kEntryAsset;
  // For "/" the path has become "/index.html", giving the resource
  // "/com/quillora/app/ui/index.html". A foreign host, a path containing "/../" or an unknown name
  // all end in the same not-found error below.
  const std::string resource = std::string(config::kAssetResourcePrefix) + path;
  g_autoptr(GBytes) bytes = app_host && path.find("/../") == std::string::npos
                                ? g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)
                                : nullptr;
  if (bytes == nullptr) {
    g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such asset: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, mime_type_for(path));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The policy travels with each asset response, so the entry page brings it along whenever it is
  // loaded.
  soup_message_headers_append(headers, "Content-Security-Policy", config::kContentSecurityPolicy);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership of headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void AppWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, "quillora");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

// Hands WebDriver the existing view instead of creating another, so the tests drive the same page
// and bridge that the window shows.
WebKitWebView* AppWindow::on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<AppWindow*>(self)->view_;
}

// FALSE leaves the decision to WebKit, as for response decisions and for navigation inside the
// application's origin. Other navigation is ignored, and so is every request for a new window,
// even one for an application page. TRUE tells WebKit that the decision has been made.
gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  // The window only ever shows the application's own pages.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      std::string_view(uri).substr(0, std::strlen("quillora://app/")) == "quillora://app/") {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// When the page closes itself, the whole window is destroyed, which in turn ends the main loop.
void AppWindow::on_view_close(WebKitWebView*, gpointer self) {
  gtk_widget_destroy(static_cast<AppWindow*>(self)->window_);
}

// The page names what is open and whether it is saved in its title; the window shows it. A page
// without a title leaves the program's name.
void AppWindow::on_title_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(static_cast<AppWindow*>(self)->window_),
                       title != nullptr && *title != '\0' ? title : config::kWindowTitle);
}

}  // namespace quillora

/*
 * Measures the time from mark_process_start() to the first painted frame. The finished load starts
 * a script in the page, and its completion prints the figure. The mark must be set first, or the
 * time would count from the clock's epoch.
 */
#include "app/startup_probe.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quillora::startup_probe {
namespace {

std::chrono::steady_clock::time_point process_start;
bool reported = false;

// Only presence matters: even an empty value or "0" turns the probe on.
bool enabled() { return std::getenv("QUILLORA_BENCH_STARTUP") != nullptr; }

void on_frame_painted(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - process_start);
  std::printf("first-paint-ms %.1f\n", elapsed.count());
  // Output to a pipe is buffered, so without the flush a reader might see nothing while the window
  // stays open.
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  // Set before the script starts, so a second load finishing meanwhile cannot report again.
  reported = true;
  // Two animation frames after the load: the first frame has then been handed to the compositor.
  static constexpr char kScript[] =
      "await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))); return 1;";
  webkit_web_view_call_async_javascript_function(view, kScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_frame_painted, nullptr);
}

}  // namespace

void mark_process_start() { process_start = std::chrono::steady_clock::now(); }

void watch(WebKitWebView* view) {
  if (enabled()) g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace quillora::startup_probe

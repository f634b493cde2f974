#include "app/run.hpp"

#include "app/app_context.hpp"
#include "app/app_window.hpp"

#include <gtk/gtk.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace quillora {
namespace {

// Buffers from this size on (the texts of long projects pass through the host whole) get pages
// of their own, given back to the system when freed. By default glibc raises this threshold
// after the first such buffer is freed and keeps every later one in its heaps, so each save of
// a five-hour transcript would leave the host tens of megabytes larger.
constexpr int kOwnPagesFromBytes = 1 << 20;

}  // namespace

int run() {
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFromBytes);
  // The program takes no arguments of its own; WebDriver's launcher may pass some, which GTK
  // must not interpret.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("quillora: cannot open the display\n", stderr);
    return EXIT_FAILURE;
  }
  Result<AppContext> context = build_app_context_on_large_stack();
  if (!context) {
    std::fprintf(stderr, "quillora: cannot build the application context: %s\n", context.error().c_str());
    return EXIT_FAILURE;
  }
  AppWindow window(std::move(context).value());
  window.show();
  gtk_main();
  return EXIT_SUCCESS;
}

}  // namespace quillora

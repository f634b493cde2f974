#include "app/run.hpp"

#include "app/app_context.hpp"
#include "app/app_window.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace quillora {

int run() {
  // The program takes no arguments of its own; WebDriver's launcher may pass some, which GTK
  // must not interpret.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("quillora: cannot open the display\n", stderr);
    return EXIT_FAILURE;
  }
  std::string error;
  std::optional<AppContext> context = build_app_context_on_large_stack(error);
  if (!context) {
    std::fprintf(stderr, "quillora: cannot build the application context: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  AppWindow window(std::move(*context));
  window.show();
  gtk_main();
  return EXIT_SUCCESS;
}

}  // namespace quillora

#pragma once
// Start-up measurement for the benchmarks: when QUILLORA_BENCH_STARTUP is set, the time from the
// start of main() to the first painted frame of the page is printed to standard output as
// "first-paint-ms <number>". Otherwise nothing happens.

#include <webkit2/webkit2.h>

namespace quillora::startup_probe {

// Call first thing in main().
void mark_process_start();
// Call once the view exists; it reports after the first frame of the first loaded page.
void watch(WebKitWebView* view);

}  // namespace quillora::startup_probe

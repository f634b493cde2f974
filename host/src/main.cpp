/*
 * Records the process start before anything else in main runs, then hands control to run, whose
 * result becomes the exit status.
 */
#include "app/run.hpp"
#include "app/startup_probe.hpp"

int main() {
  quillora::startup_probe::mark_process_start();
  return quillora::run();
}

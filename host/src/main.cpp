#include "lib/run.hpp"
#include "lib/startup_probe.hpp"

int main() {
  quillora::startup_probe::mark_process_start();
  return quillora::run();
}

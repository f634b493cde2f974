#pragma once

namespace quillora {

// Starts the application and runs it until its window is closed. Returns the exit status.
int run();

}  // namespace quillora

// Overwrites one file again and again with write_file_atomically until it is killed: the writer
// whose death the crash tests and the reliability benchmark cause at random moments.
// Usage: atomic_write_loop TARGET BYTES. Generation n fills all BYTES with one letter, so a
// file is intact when it has exactly BYTES bytes, all the same.

#include "storage/atomic_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TARGET BYTES\n", argv[0]);
    return 2;
  }
  const std::filesystem::path target = argv[1];
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  for (unsigned generation = 0;; ++generation) {
    const std::string contents(bytes, static_cast<char>('a' + generation % 26));
    if (auto written = quillora::write_file_atomically(target, contents); !written) {
      std::fprintf(stderr, "write failed: %s\n", written.error().c_str());
      return 1;
    }
  }
}

// Writes what the host answers for a project file's transcript to standard output: the words'
// answer's length (32 bits, native order), four zero bytes, the words' answer and the rest's;
// or the single word "text" when the page is to parse the file's text. The page's tests compare
// what they rebuild from the columns with what their own JSON parser reads from the file.
#include "project_file/project_columns.hpp"
#include "storage/atomic_file.hpp"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: project_columns_dump <project file>\n";
    return 2;
  }
  std::string error;
  const auto text = quillora::read_whole_file(argv[1], error, quillora::project_file::kParserRoom);
  if (!text) {
    std::cerr << "cannot read " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::string words;
  const auto rest =
      quillora::project_file::project_columns(*text, [&](std::string answer) { words = std::move(answer); });
  if (rest) {
    const std::uint32_t length[2] = {static_cast<std::uint32_t>(words.size()), 0};
    std::cout.write(reinterpret_cast<const char*>(length), sizeof length);
    std::cout << words << *rest;
  } else {
    std::cout << "text";
  }
  return std::cout.good() ? 0 : 1;
}

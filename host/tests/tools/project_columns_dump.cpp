// Writes what the host answers for a project file's transcript to standard output: the columns,
// or the single word "text" when the page is to parse the file's text. The page's tests compare
// what they rebuild from the columns with what their own JSON parser reads from the file.
#include "project_file/project_columns.hpp"
#include "storage/atomic_file.hpp"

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
  const auto columns = quillora::project_file::project_columns(*text);
  std::cout << (columns ? *columns : std::string("text"));
  return std::cout.good() ? 0 : 1;
}

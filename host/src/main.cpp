#include "lib/run.hpp"

int main() { return quillora::run(); }

// cp437cat FILE: shows a text file of the PC character set on a UTF-8 terminal.
#include <cstdio>
#include <string>

#include "tools/cp437_text.h"
#include "tools/host_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp437cat FILE\n");
    return 2;
  }
  auto bytes = tools::ReadHostFile(argv[1]);
  if (!bytes) {
    std::fprintf(stderr, "cp437cat: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text = tools::Cp437TextToUtf8(*bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

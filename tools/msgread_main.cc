// msgread DIR: lists the messages of the Hudson message base in DIR, one line each.
// msgread --check DIR: exits 1, with the reason, when the base is not consistent.
#include <cstdio>
#include <string>

#include "tools/host_files.h"
#include "tools/hudson_base.h"

namespace {

constexpr const char* kUsage = "usage: msgread [--check] DIR\n";

int Usage() {
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

bool ReadBaseFile(const std::string& dir, const char* name, std::string* bytes) {
  std::string path = tools::FindInHostDirectory(dir, name);
  auto read = tools::ReadHostFile(path);
  if (!read) {
    std::fprintf(stderr, "msgread: cannot read %s\n", path.c_str());
    return false;
  }
  *bytes = *read;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s", kUsage);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (!check && argc != 2) return Usage();
  std::string dir = argv[argc - 1];

  tools::HudsonFiles files;
  if (!ReadBaseFile(dir, tools::kHeaderFileName, &files.headers)) return 1;
  if (!check) {
    for (const tools::MessageHeader& header : tools::ReadHeaders(files.headers)) {
      std::printf("%s\n", tools::MessageLine(header).c_str());
    }
    return 0;
  }
  if (!ReadBaseFile(dir, tools::kTextFileName, &files.text) ||
      !ReadBaseFile(dir, tools::kIndexFileName, &files.index) ||
      !ReadBaseFile(dir, tools::kToIndexFileName, &files.to_index) ||
      !ReadBaseFile(dir, tools::kInfoFileName, &files.info)) {
    return 1;
  }
  if (auto reason = tools::CheckBase(files)) {
    std::printf("msgread: the message base in %s is not consistent: %s\n", dir.c_str(),
                reason->c_str());
    return 1;
  }
  std::printf("msgread: the message base in %s is consistent: %zu messages\n", dir.c_str(),
              files.headers.size() / tools::kHeaderBytes);
  return 0;
}

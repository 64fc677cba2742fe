// msgread DIR: lists the messages of the Hudson message base in DIR, one line each.
// msgread --check DIR: exits 1, with the reason, when the base is not consistent.
// msgread --jam [--check] BASE: the same for the JAM base at BASE (the path without extension).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/host_files.h"
#include "tools/hudson_base.h"
#include "tools/jam_base.h"

namespace {

constexpr const char* kUsage =
    "usage: msgread [--check] DIR\n"
    "       msgread --jam [--check] BASE\n";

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

int ReadJam(const std::string& base, bool check) {
  const tools::JamRead read = tools::ReadJamBase(base);
  if (!read.unreadable.empty()) {
    std::fprintf(stderr, "msgread: cannot read %s\n", read.unreadable.c_str());
    return 1;
  }
  if (!check) {
    for (const formats::JamMessageHeader& header : tools::ReadJamHeaders(read.files.headers)) {
      std::printf("%s\n", tools::JamMessageLine(header).c_str());
    }
    return 0;
  }
  if (auto reason = tools::CheckJam(read.files)) {
    std::printf("msgread: the JAM base %s is not consistent: %s\n", base.c_str(), reason->c_str());
    return 1;
  }
  std::printf("msgread: the JAM base %s is consistent: %zu messages\n", base.c_str(),
              tools::ReadJamHeaders(read.files.headers).size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s", kUsage);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool jam = !arguments.empty() && arguments[0] == "--jam";
  if (jam) arguments.erase(arguments.begin());
  bool check = arguments.size() == 2 && arguments[0] == "--check";
  if (!check && arguments.size() != 1) return Usage();
  std::string dir = arguments.back();
  // An option where the directory belongs ("msgread --check" alone) is a mistyped command, not
  // a directory of that name: a directory that begins with "-" is named as "./-name".
  if (dir.starts_with('-')) return Usage();
  if (jam) return ReadJam(dir, check);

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

// sampleboard DIR [--users N] [--seed S]: writes a complete sample board into DIR.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/clock.h"
#include "tools/sample_board.h"

namespace {

constexpr const char* kUsage = "usage: sampleboard DIR [--users N] [--seed S]\n";

// A wrong command line: the usage on standard error, status 2.
int Usage() {
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

bool ParseCount(const char* text, long long low, long long high, long long* value) {
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  // Rejects text without a number, trailing characters such as "12x", and values out of range. On
  // overflow strtoll returns the nearest limit of long long, which the callers' bounds exclude.
  // The value is stored even on failure.
  return end != text && *end == '\0' && *value >= low && *value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s", kUsage);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  std::string dir;
  // -1 means that --users was not given and selects the standard users; 0 is a valid count and
  // makes a board without users. The seed matters only together with --users.
  long long users = -1;
  long long seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--users" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 0, 1000000, &users)) return Usage();
    } else if (argument == "--seed" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 0, 0xFFFFFFFFLL, &seed)) return Usage();
    } else if (dir.empty() && !argument.empty() && argument[0] != '-') {
      dir = argument;
    } else {
      // Also reached by a second directory, an empty argument, or an option whose value is
      // missing.
      return Usage();
    }
  }
  if (dir.empty()) return Usage();

  // The clock is read once, so the birthdays of today and the message dates agree even around
  // midnight.
  dos::DateTime now = dos::Now();
  std::vector<tools::SampleUser> board_users =
      users < 0 ? tools::StandardUsers(now)
                : tools::RandomUsers(static_cast<int>(users), static_cast<uint32_t>(seed));
  std::string error;
  if (!tools::WriteSampleBoard(dir, board_users, now, &error)) {
    std::fprintf(stderr, "sampleboard: %s\n", error.c_str());
    return 1;
  }
  std::printf("sampleboard: %zu users, board written to %s\n", board_users.size(), dir.c_str());
  return 0;
}

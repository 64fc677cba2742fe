/*
 * Gives fuzz targets a repeatable process: one scratch directory, a fixed clock and failures that
 * unwind as exceptions. EnterWorkDirectory must run before the file helpers, since their relative
 * names resolve against the current directory.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/fatal.h"
#include "console/testing/test_console.h"
#include "dos/clock.h"
#include "lister/settings/settings.h"

namespace fuzz {

void EnterWorkDirectory() {
  static bool entered = false;
  // The fuzzer calls its target many times in one process, so later calls must keep the first
  // directory.
  if (entered) return;
  entered = true;
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  // mkdtemp overwrites the X's in place, so the pattern has to be a writable string.
  std::string pattern = base + "/talviren-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
  console::SetFailureHandlerForTesting(
      [](int error_number, std::string_view) { throw RunStopped{error_number}; });
  dos::SetClockForTesting(dos::DateTime{1994, 3, 9, 7, 3});
}

void StartInput() { console::StartTestConsole(); }

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0;
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  // Aborting makes the fuzzer report the current input as a crash.
  std::abort();
}

}  // namespace fuzz

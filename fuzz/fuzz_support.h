// What every fuzz target shares: a private working directory, the test console, and the
// failure rule turned into an exception that the target catches (a runtime error on damaged
// input is the expected outcome, not a finding).
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct RunStopped {
  int error_number = 0;
};

// Once per process: a fresh temporary directory becomes the current directory; the failure
// rule throws RunStopped.
void EnterWorkDirectory();

// Per input: a fresh test console and fresh settings.
void StartInput();

void WriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string ReadFile(const std::string& name);
bool FileExists(const std::string& name);

// The input read byte by byte; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
};

// Stops the fuzzer with a finding when `condition` is false.
void Require(bool condition, const char* what);

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_

#include "console/fatal.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/fatal_host.h"
#include "console/standard_output.h"

namespace console {
namespace {

inline constexpr unsigned char kDeleteByte = 127;

FailureHandler& Handler() {
  static FailureHandler handler;
  return handler;
}

}  // namespace

void FailRun(int error_number, std::string_view location, std::string_view described_location) {
  if (CursorColumn() != 1) LineEnd();
  std::string line = "Runtime error " + std::to_string(error_number) + " at ";
  line.append(location);
  line.push_back('.');
  WriteLine(line);
  if (Handler()) {
    Handler()(error_number, location);
    // A handler for tests must not return; if one does, the run still cannot go on.
    std::abort();
  }
  FinishConsole();
  // After the terminal is restored, so that it stands below the screen, and reaches a nightly
  // job's mail, which a full screen or a log never does.
  WriteStandardErrorLine(RuntimeErrorLine(
      ProgramName(), error_number, described_location.empty() ? location : described_location));
  std::exit(StatusAfterOutput(error_number));
}

std::string_view RuntimeErrorMeaning(int error_number) {
  switch (error_number) {
    case kErrorFileNotFound:
      return "file not found";
    case kErrorPathNotFound:
      return "path not found";
    case kErrorTooManyOpenFiles:
      return "too many open files";
    case kErrorAccessDenied:
      return "access denied";
    case kErrorReadPastEnd:
      return "read beyond the end of a file";
    case kErrorDiskWrite:
      return "write failed, disk full";
    case kErrorFileNotOpen:
      return "file not open";
    case kErrorInvalidNumber:
      return "invalid number";
    default:
      return "unknown error";
  }
}

std::string RuntimeErrorLine(std::string_view program, int error_number,
                             std::string_view location) {
  std::string line(program);
  line += ": runtime error " + std::to_string(error_number) + " (";
  line += RuntimeErrorMeaning(error_number);
  line += ") at ";
  line += location;
  return WithoutControlBytes(line);
}

std::string WithoutControlBytes(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < ' ' || byte == kDeleteByte) ch = '?';
  }
  return shown;
}

void SetFailureHandlerForTesting(FailureHandler handler) { Handler() = std::move(handler); }

}  // namespace console

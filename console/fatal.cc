#include "console/fatal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

std::vector<const std::function<void()>*>& Steps() {
  static std::vector<const std::function<void()>*> steps;
  return steps;
}

// Runs the registered steps newest first; not again from a failure inside one of them.
void TakeFailureSteps() {
  static bool taking = false;
  if (taking) return;
  struct Taking {
    Taking() { taking = true; }
    ~Taking() { taking = false; }
  } scope;
  const std::vector<const std::function<void()>*> steps = Steps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) (**step)();
}

}  // namespace

AtRunFailure::AtRunFailure(std::function<void()> step) : step_(std::move(step)) {
  Steps().push_back(&step_);
}

AtRunFailure::~AtRunFailure() {
  std::vector<const std::function<void()>*>& steps = Steps();
  steps.erase(std::remove(steps.begin(), steps.end(), &step_), steps.end());
}

void FailRun(int error_number, std::string_view location, std::string_view described_location) {
  if (CursorColumn() != 1) LineEnd();
  std::string line = "Runtime error " + std::to_string(error_number) + " at ";
  line.append(location);
  line.push_back('.');
  WriteLine(line);
  TakeFailureSteps();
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

#include "console/fatal.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/standard_output.h"

namespace console {
namespace {

FailureHandler& Handler() {
  static FailureHandler handler;
  return handler;
}

}  // namespace

void FailRun(int error_number, std::string_view location) {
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
  std::exit(StatusAfterOutput(error_number));
}

void SetFailureHandlerForTesting(FailureHandler handler) { Handler() = std::move(handler); }

}  // namespace console

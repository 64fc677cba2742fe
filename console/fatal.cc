#include "console/fatal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace console {
namespace {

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

void FailRun(int error_number, std::string_view location) {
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
  std::exit(error_number);
}

void SetFailureHandlerForTesting(FailureHandler handler) { Handler() = std::move(handler); }

}  // namespace console

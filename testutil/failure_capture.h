// Test helper: while a FailureCapture lives, a runtime error of the failure rule
// (console::FailRun) throws a RunFailure that records the error number, the location and the
// screen at that moment, instead of ending the test program. Uncaught, GoogleTest reports it
// as the test's failure and goes on with the next test.
#ifndef TESTUTIL_FAILURE_CAPTURE_H_
#define TESTUTIL_FAILURE_CAPTURE_H_

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/fatal.h"
#include "console/testing/test_console.h"

namespace testutil {

struct RunFailure : std::runtime_error {
  RunFailure(int number, std::string_view where, std::string rows)
      : std::runtime_error("Runtime error " + std::to_string(number) + " at " + std::string(where) +
                           ".\nScreen:\n" + rows),
        error_number(number),
        location(where),
        screen(std::move(rows)) {}

  int error_number;
  std::string location;  // e.g. "open C:\RA\MSGHDR.BBS"
  std::string screen;    // the screen rows up to the last one not blank, trailing blanks trimmed
};

// The screen model's rows, as RunFailure records them.
inline std::string ScreenRows() {
  std::string rows;
  std::string blank_rows;
  for (int row = 1; row <= 25; ++row) {
    std::string text = console::ScreenRowTrimmed(row);
    if (text.empty()) {
      blank_rows += '\n';
      continue;
    }
    rows += blank_rows + text + '\n';
    blank_rows.clear();
  }
  return rows;
}

// Captures are scoped: an inner one (a test that also wants `at_failure`) gives the handling
// back to the outer one when it ends; the outermost gives back the real exit.
class FailureCapture {
 public:
  // `at_failure`, when given, runs at the moment of failure, before anything unwinds: a test
  // records there what the failing run had done so far (a file's size, a counter).
  explicit FailureCapture(std::function<void(int error_number)> at_failure = {})
      : at_failure_(std::move(at_failure)), outer_(Current()) {
    Current() = this;
    Install();
  }
  ~FailureCapture() {
    Current() = outer_;
    if (outer_ != nullptr) {
      outer_->Install();
    } else {
      console::SetFailureHandlerForTesting({});
    }
  }
  FailureCapture(const FailureCapture&) = delete;
  FailureCapture& operator=(const FailureCapture&) = delete;

  static bool Active() { return Current() != nullptr; }

 private:
  static FailureCapture*& Current() {
    static FailureCapture* current = nullptr;
    return current;
  }
  void Install() {
    console::SetFailureHandlerForTesting([this](int number, std::string_view location) {
      if (at_failure_) at_failure_(number);
      throw RunFailure(number, location, ScreenRows());
    });
  }

  std::function<void(int)> at_failure_;
  FailureCapture* outer_;
};

// Runs `action` and gives back the failure it ended with, or nothing when it returned. It runs
// under the capture that is active, or under one of its own when there is none.
template <typename Action>
std::optional<RunFailure> CatchRunFailure(Action&& action) {
  std::optional<FailureCapture> capture;
  if (!FailureCapture::Active()) capture.emplace();
  try {
    std::forward<Action>(action)();
  } catch (const RunFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace testutil

#endif  // TESTUTIL_FAILURE_CAPTURE_H_

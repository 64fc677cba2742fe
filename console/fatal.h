// The failure rule: the one way the system ends a run on an error that the calling operation
// does not handle itself.
#ifndef CONSOLE_FATAL_H_
#define CONSOLE_FATAL_H_

#include <functional>
#include <string_view>

namespace console {

// Runtime error numbers of the failure rule.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorInvalidNumber = 106;

// Writes "Runtime error N at LOCATION." as a line of its own on the console, shows the screen,
// restores the terminal, repeats the error as one line on standard error (RuntimeErrorLine, with
// `described_location` when given, else `location`) and exits with status N. Nothing is retried
// or cleaned up. `location` names the operation and the file as the program named it, e.g.
// "open C:\RA\MSGHDR.BBS"; `described_location` may add where that file is on the host and a
// hint, which the caller that knows files composes.
[[noreturn]] void FailRun(int error_number, std::string_view location,
                          std::string_view described_location = {});

// What an error number means: "file not found", ..., "invalid number"; "unknown error" for a
// number the failure rule does not know.
std::string_view RuntimeErrorMeaning(int error_number);

// "PROGRAM: runtime error N (MEANING) at LOCATION" for standard error, with every control byte
// shown as "?", so that one error is one line. No line end.
std::string RuntimeErrorLine(std::string_view program, int error_number, std::string_view location);

// The text with each control byte (0 to 31, 127) shown as "?": for lines on standard error,
// which must stay one line each and do nothing to a terminal.
std::string WithoutControlBytes(std::string_view text);

// A step that the failure rule takes, after the runtime error line and before the program ends,
// while the object lives: what a run must still do on its way out however it ends (the
// greetings flush the message base they wrote). Steps run newest first, once per failure; a
// failure inside one does not run them again. A step handles its own errors: it must not end
// the run itself.
class AtRunFailure {
 public:
  explicit AtRunFailure(std::function<void()> step);
  ~AtRunFailure();
  AtRunFailure(const AtRunFailure&) = delete;
  AtRunFailure& operator=(const AtRunFailure&) = delete;

 private:
  std::function<void()> step_;
};

// Tests replace the exit with their own handler, which must not return (it throws, typically).
// An empty function restores the real exit.
using FailureHandler = std::function<void(int error_number, std::string_view location)>;
void SetFailureHandlerForTesting(FailureHandler handler);

}  // namespace console

#endif  // CONSOLE_FATAL_H_
